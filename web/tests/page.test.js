// The web edition in a real browser (Chromium, headless, driven by
// playwright-core): both programs play in the page as in a console, the
// working folder outlives a reload, its files download with the bytes the
// native program writes, and a second tab waits for the first.
// Environment: SITE (the built site/ folder), NATIVE_BOOKSTORE (the native
// program, for the bytes to compare), SCREENSHOTS (a folder for them).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { site, launch, close, screen, waitForScreen, compose, typeLine, open, start, ended, download } =
  require('./page_driver');

let browser;
test.before(async () => { browser = await launch(); });
test.after(close);

// What the native bookstore leaves in a folder after input (typed in GBK, as
// the page hands it over).
function nativeFiles(typed) {
  const input = execFileSync('iconv', ['-f', 'UTF-8', '-t', 'GBK'], { input: typed });
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'native-'));
  for (const name of ['ID.txt', 'map.txt']) fs.copyFileSync(path.join(site, 'samples', name), path.join(folder, name));
  try {
    execFileSync(process.env.NATIVE_BOOKSTORE, { cwd: folder, input, env: { LANG: 'C.UTF-8' }, stdio: ['pipe', 'ignore', 'ignore'] });
  } catch (error) { /* its status is not what is compared */ }
  return folder;
}

test('bookstore: a title added and exported, the files kept through a reload, with the native bytes', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page, problems } = await open(context);
  await start(page, 'bookstore');
  await page.screenshot({ path: path.join(process.env.SCREENSHOTS || os.tmpdir(), 'bookstore.png') });
  await typeLine(page, '1');
  await waitForScreen(page, '请输入操作序号：');
  for (const answer of ['2', '1', '9787', '红楼梦', '3', '25.5', '曹雪芹', '0', '10', '0']) await typeLine(page, answer);
  await ended(page, 0);
  await page.reload();
  await page.waitForSelector('#files a[download="书籍.txt"]', { timeout: 15000 });
  const native = nativeFiles(['1', '2', '1', '9787', '红楼梦', '3', '25.5', '曹雪芹', '0', '10', '0', ''].join('\n'));
  for (const name of ['书籍.txt', '期刊.txt', 'ID.txt']) {
    assert.deepStrictEqual(await download(page, name), fs.readFileSync(path.join(native, name)), name);
  }
  assert.deepStrictEqual(problems, []);
  await context.close();
});

// The browser's storage reports each write done late, as a slow disk would:
// the end of a run is shown only once no write is pending, so that a tab
// closed at once keeps what the program saved. The input ends right after a
// save, so that the program ends while the save's write is on its way.
test('bookstore: the end of a run is shown once its files are stored', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    window.writesPending = 0;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function late(...args) {
      const made = transaction.apply(this, args);
      if (args[1] !== 'readwrite') return made;
      window.writesPending += 1;
      let handler = null;
      made.addEventListener('complete', (event) => setTimeout(() => {
        window.writesPending -= 1;
        if (handler) handler(event);
      }, 3000));
      Object.defineProperty(made, 'oncomplete', { set(value) { handler = value; }, get() { return handler; } });
      return made;
    };
  });
  const { page } = await open(context);
  await start(page, 'bookstore');
  await page.evaluate(() => {
    new MutationObserver(() => {
      if (document.getElementById('status').textContent.includes('退出状态')) window.pendingAtEnd ??= window.writesPending;
    }).observe(document.getElementById('status'), { childList: true, subtree: true, characterData: true });
  });
  for (const answer of ['1', '8', 'boss']) await typeLine(page, answer);
  await page.keyboard.press('Control+D');
  await ended(page, 0);
  assert.strictEqual(await page.evaluate(() => window.pendingAtEnd), 0, 'the end was shown with a write pending');
  await context.close();
});

test('bookstore: Ctrl-D at the login ends the line and the program, an invalid login ends it with 3', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'bookstore');
  await page.keyboard.press('Control+D');
  await ended(page, 3);
  await waitForScreen(page, '该账户不存在！程序将退出。');
  assert.match(await screen(page), /请选择要登录的账户：\n该账户不存在！程序将退出。/);
  await start(page, 'bookstore');
  // Backspace takes a whole character, both its columns, off the screen and the line.
  await compose(page, '张');
  await waitForScreen(page, '请选择要登录的账户：张');
  await page.keyboard.press('Backspace');
  await typeLine(page, '9');
  await ended(page, 3);
  await waitForScreen(page, '该账户不存在！程序将退出。');  // the terminal draws what is written a frame later
  assert.match(await screen(page), /请选择要登录的账户：9 *\n该账户不存在！程序将退出。/);
  await context.close();
});

test('Game: the first screen in Chinese, a route screen with its pause, and a game won at P', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'Game');
  await page.screenshot({ path: path.join(process.env.SCREENSHOTS || os.tmpdir(), 'Game.png') });
  assert.ok(await page.evaluate(() => document.fonts.check('16px "WenQuanYi Zen Hei"', '城堡')), 'a Chinese font');
  await typeLine(page, '2');
  await typeLine(page, '1');
  await waitForScreen(page, '城堡P：最小危险值 75，剩余血量 25');
  await waitForScreen(page, '请按任意键继续. . .');
  await page.keyboard.press('x');
  await waitForScreen(page, '===最优路线寻找===');
  await typeLine(page, '0');
  await typeLine(page, '1');
  for (const castle of ['d', 'h', 'k', 'm', 'n', 'p']) await typeLine(page, castle);
  await waitForScreen(page, '游戏胜利！感谢游玩！');
  await page.keyboard.press('Enter');
  await waitForScreen(page, '请选择：');
  await typeLine(page, '0');
  await ended(page, 0);
  await context.close();
});

test("Game: a map of the user's own is played, one too large is refused", async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  const map = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'map-')), 'map.txt');
  fs.writeFileSync(map, '2 1\nA 0\nP 7\n0 1 9\n');
  await page.setInputFiles('#upload', map);
  await start(page, 'Game');
  await waitForScreen(page, '城堡A(0): [->城堡P 危险值: 9]');
  const large = path.join(path.dirname(map), 'ID.txt');
  fs.writeFileSync(large, Buffer.alloc(16 * 1024 * 1024 + 1, 0x61));
  await page.setInputFiles('#upload', large);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('超过 16 MB'));
  await context.close();
});

test('two tabs: the second waits for the first, and no account is lost', async () => {
  const context = await browser.newContext();
  const first = (await open(context)).page;
  const second = (await open(context)).page;
  await start(first, 'bookstore');
  await second.click('#start-bookstore');
  await second.waitForFunction(() => document.getElementById('status').textContent.includes('Another tab'));
  await typeLine(first, '5');
  await typeLine(first, '小王');
  await waitForScreen(first, '请输入操作序号：');
  await typeLine(first, '0');
  await ended(first, 0);
  await waitForScreen(second, '小王');
  await context.close();
});

test('start afresh restores the samples after a confirmation; a program that cannot load says why', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  await start(page, 'bookstore');
  for (const answer of ['1', '8', 'boss', '0']) await typeLine(page, answer);
  await ended(page, 0);
  assert.match((await download(page, 'ID.txt')).toString('latin1'), /^boss\n/);
  page.once('dialog', (dialog) => dialog.accept());
  await page.click('#afresh');
  await start(page, 'bookstore');
  assert.deepStrictEqual(await download(page, 'ID.txt'), fs.readFileSync(path.join(site, 'samples', 'ID.txt')));
  await typeLine(page, '0');
  await ended(page, 3);
  await page.route('**/Game.wasm', (route) => route.fulfill({ status: 404, body: '' }));
  await page.click('#start-Game');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('could not start'),
    null, { timeout: 15000 });
  await context.close();
});

// The column on the terminal where a character first shows in the line that holds it.
async function columnOf(page, character) {
  return page.evaluate((wanted) => {
    const buffer = window.moxiangTerminal.buffer.active;
    for (let y = 0; y < buffer.length; ++y) {
      const line = buffer.getLine(y);
      for (let x = 0; x < line.length; ++x) if (line.getCell(x).getChars() === wanted) return x;
    }
    return -1;
  }, character);
}

test('bookstore: the stock tables line up on the page as on a GBK console', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'bookstore');
  await typeLine(page, '1');
  await typeLine(page, '1');
  await waitForScreen(page, '松涛山房出版社');
  await page.screenshot({ path: path.join(process.env.SCREENSHOTS || os.tmpdir(), 'tables.png') });
  // The author and publisher columns: the heading's (作者, its second character
  // found, two columns on) and each title's first character.
  const author = (await columnOf(page, '者')) - 2;
  assert.ok(author > 0);
  for (const first of ['张', '李', '北', '松']) assert.strictEqual(await columnOf(page, first), author, first);
  await context.close();
});
