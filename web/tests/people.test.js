// The page as people use it: keys that are not text, long lines, a long
// session with a big map, a browser that keeps nothing, files loaded and
// kept, the keyboard alone, Stop, a phone, offline, a program that cannot
// load or that crashes, a sample that cannot be fetched.
// Environment: as page_driver.js says.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const {
  site, launch, blockingChromium, close, address, screen, waitForScreen, compose, typeLine, open, start, ended, download, scratchFile,
} = require('./page_driver');
const { serve } = require('../static_server');

let browser;
test.before(async () => { browser = await launch(); });
test.after(close);

const statusOf = (page) => page.textContent('#status');

async function waitForStatus(page, text, timeout = 15000) {
  await page.waitForFunction((t) => document.getElementById('status').textContent.includes(t), text, { timeout });
}

// The line being typed, as the screen shows it: the cursor's row and those
// it wrapped from, after the prompt.
async function shownLine(page, prompt) {
  const shown = await screen(page);
  return shown.slice(shown.lastIndexOf(prompt) + prompt.length).replace(/\n/g, '').trimEnd();
}

// The line shows expected, once the keys before have been taken.
async function expectLine(page, prompt, expected, message) {
  const deadline = Date.now() + 5000;
  let line;
  while ((line = await shownLine(page, prompt)) !== expected && Date.now() < deadline) await page.waitForTimeout(20);
  assert.strictEqual(line, expected, message);
}

async function press(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

const login = '请选择要登录的账户：';
const menu = '请输入操作序号：';
const gbk = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'GBK'], { input: text });

test('keys that are not text never reach the line; the editing keys edit it as a terminal does', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  await start(page, 'bookstore');
  await page.keyboard.type('x1');
  await press(page, ['Home', 'Delete', 'Insert', 'PageUp', 'F1', 'ArrowUp', 'ArrowDown', 'End', 'ArrowRight']);
  await expectLine(page, login, '1');
  await page.keyboard.press('Enter');
  await waitForScreen(page, menu);
  await typeLine(page, '8');
  // A composed character arrives a moment after its keys: each is waited for.
  await compose(page, '板');
  await waitForScreen(page, '输入目标ID：板');
  await page.keyboard.press('Home');
  await compose(page, '老');
  await waitForScreen(page, '输入目标ID：老板');
  await page.keyboard.press('End');
  await page.keyboard.type('x');
  await press(page, ['ArrowLeft', 'F1', 'PageUp', 'Insert', 'Delete', 'Shift+ArrowLeft', 'ArrowRight']);
  await expectLine(page, '输入目标ID：', '老板');
  await page.keyboard.press('Enter');
  await waitForScreen(page, '当前用户：老板');
  assert.doesNotMatch(await screen(page), /\[[A-Z~]|\[\d/);
  // Up and down go through the lines sent before, back to the empty one.
  for (const [key, line] of [['ArrowUp', '老板'], ['ArrowUp', '8'], ['ArrowDown', '老板'], ['ArrowDown', '']]) {
    await page.keyboard.press(key);
    await expectLine(page, menu, line, key);
  }
  await typeLine(page, '0');
  await ended(page, 0);
  assert.deepStrictEqual((await download(page, 'ID.txt')).subarray(0, 5), gbk('老板\n'));
  await context.close();
});

test('Backspace over a line longer than the terminal is wide leaves the screen as the line is', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'bookstore');
  for (const [text, count] of [['a'.repeat(130), 130], ['书'.repeat(70), 70], ['a'.repeat(130), 125]]) {
    if (/^a+$/.test(text)) await page.keyboard.type(text);
    else await compose(page, text);
    await expectLine(page, login, text);
    for (let i = 0; i < count; ++i) await page.keyboard.press('Backspace');
    await expectLine(page, login, text.slice(0, text.length - count));
    for (let i = count; i < text.length; ++i) await page.keyboard.press('Backspace');
  }
  await typeLine(page, '1');
  await waitForScreen(page, menu);
  await context.close();
});

// The resident memory of the processes the test started (Chromium's among them), in MB.
function residentMegabytes() {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
      children.set(parent, [...(children.get(parent) || []), Number(entry)]);
    } catch (gone) { /* ended meanwhile */ }
  }
  let total = 0;
  const visit = (pid) => {
    for (const child of children.get(pid) || []) {
      try {
        total += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${child}/status`, 'utf8'))?.[1] || 0);
      } catch (gone) { /* ended meanwhile */ }
      visit(child);
    }
  };
  visit(process.pid);
  return total / 1024;
}

test('a long session with a 16 MB map: no copy of the folder per prompt', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  const sample = fs.readFileSync(path.join(site, 'samples', 'map.txt'), 'latin1');
  const big = Buffer.from(sample + ' '.repeat(16 * 1024 * 1024 - 1 - sample.length) + '\n', 'latin1');
  await page.setInputFiles('#upload', scratchFile('map.txt', big));
  await page.evaluate(() => {
    window.madeUrls = 0;
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { ++window.madeUrls; return make(blob); };
  });
  await start(page, 'Game');
  await page.waitForSelector(`#files a[download="map.txt"]:text("${big.length} B")`);
  await typeLine(page, '9');
  const before = residentMegabytes();
  for (let i = 0; i < 100; ++i) await typeLine(page, '9');
  await typeLine(page, '0');
  await ended(page, 0);
  const grown = residentMegabytes() - before;
  assert.ok(grown < 200, `the browser grew by ${grown.toFixed(0)} MB over 100 prompts`);
  assert.strictEqual(await page.evaluate(() => window.madeUrls), 0, 'a download link made without a download');
  assert.strictEqual((await download(page, 'map.txt')).length, big.length);
  await context.close();
});

test('a browser that keeps no site data: both programs play, and the page says nothing is kept', async () => {
  const context = await blockingChromium();
  const { page, problems } = await open(context);
  await start(page, 'bookstore');
  await typeLine(page, '1');
  await typeLine(page, '0');
  await ended(page, 0);
  await start(page, 'Game');
  await typeLine(page, '0');
  await ended(page, 0);
  assert.ok(await page.isVisible('#storage'), 'the page says nothing is kept');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('a file loaded while no program runs is kept, and the list shows what is kept as the page opens', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  const map = '2 1\nA 0\nP 7\n0 1 9\n';
  await page.setInputFiles('#upload', scratchFile('map.txt', map));
  await page.waitForSelector(`#files a[download="map.txt"]:text("${map.length} B")`);
  await page.reload();
  await page.waitForSelector('#files a[download="map.txt"]', { timeout: 5000 });
  assert.strictEqual((await download(page, 'map.txt')).toString(), map);
  await start(page, 'Game');
  await waitForScreen(page, '城堡A(0): [->城堡P 危险值: 9]');
  await context.close();
});

test('a downloaded file loaded back under the name the browser gave it, or as the user says', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  const cases = [
    { name: 'ID (1).txt', as: 'ID.txt', text: 'a\n' },
    { name: 'map(2).txt', as: 'map.txt', text: '2 1\nA 0\nP 7\n0 1 9\n' },
    { name: 'id.TXT', as: 'ID.txt', text: 'b\n' },
    { name: 'accounts.txt', answer: 'ID.txt', as: 'ID.txt', text: 'c\n' },
    { name: 'routes.txt', answer: '', as: null, text: 'd\n' },
  ];
  for (const { name, answer, as, text } of cases) {
    if (answer !== undefined) {
      page.once('dialog', () => {});
      const asked = page.waitForSelector('#load-as[open]');
      await page.setInputFiles('#upload', scratchFile(name, text));
      await asked;
      await page.click(`#load-as button[value="${answer}"]`);
    } else {
      await page.setInputFiles('#upload', scratchFile(name, text));
    }
    if (as) {
      await waitForStatus(page, `已载入 ${as}`);
      assert.strictEqual((await download(page, as)).toString(), text, name);
    } else {
      assert.strictEqual((await download(page, 'ID.txt')).toString(), 'c\n', name);
    }
    await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  }
  await context.close();
});

test('the keyboard alone: Tab and Shift+Tab leave the terminal, and the page says so', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'bookstore');
  assert.match(await page.textContent('#keys'), /Tab/);
  const focused = () => page.evaluate(() => document.activeElement.className + '#' + document.activeElement.id);
  for (const key of ['Tab', 'Shift+Tab']) {
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.type('1');
    await page.keyboard.press(key);
    assert.doesNotMatch(await focused(), /xterm-helper-textarea/, key);
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.press('Backspace');
    await expectLine(page, login, '', key);
  }
  await context.close();
});

test('Stop ends the running program as closing its console would; the files it wrote are kept', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  assert.ok(await page.isDisabled('#stop'));
  await start(page, 'bookstore');
  for (const answer of ['1', '8', 'boss']) await typeLine(page, answer);
  await waitForScreen(page, '当前用户：boss');
  await page.click('#stop');
  await ended(page, 129);
  assert.match(await statusOf(page), /已停止/);
  assert.ok(await page.isDisabled('#stop'));
  assert.match((await download(page, 'ID.txt')).toString('latin1'), /^boss\n/);
  await start(page, 'Game');
  await typeLine(page, '0');
  await ended(page, 0);
  await context.close();
});

test('a phone: the page fits its width, targets are big enough, keyless text reaches the line', async () => {
  for (const viewport of [{ width: 412, height: 915 }, { width: 390, height: 844 }]) {
    const context = await browser.newContext({ viewport, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    const page = await context.newPage();
    await page.goto(address());
    await start(page, 'bookstore');
    const layout = await page.evaluate(() => ({
      pageWidth: document.documentElement.scrollWidth,
      terminalScrolls: document.getElementById('terminal').scrollWidth > document.getElementById('terminal').clientWidth,
      small: [...document.querySelectorAll('button, .button')].filter((target) => target.offsetParent)
        .map((target) => target.getBoundingClientRect()).filter((box) => box.height < 44 || box.width < 44).length,
    }));
    assert.ok(layout.pageWidth <= viewport.width, `the page is ${layout.pageWidth} px wide`);
    assert.ok(layout.terminalScrolls, 'whole lines: the terminal scrolls sideways');
    assert.strictEqual(layout.small, 0, 'targets under 44 px');
    await page.tap('#terminal');
    const client = await context.newCDPSession(page);
    await client.send('Input.insertText', { text: '1' });
    await page.keyboard.press('Enter');
    await waitForScreen(page, menu);
    await client.send('Input.insertText', { text: '0' });
    await page.keyboard.press('Enter');
    await ended(page, 0);
    await context.close();
  }
});

test('offline after one visit: both programs start, Game with its picture and buttons, and the site is installable', async () => {
  const server = await serve(path.resolve(site));
  const at = `http://127.0.0.1:${server.address().port}/`;
  const context = await browser.newContext();
  const { page } = await open(context, at);
  await page.evaluate(() => Promise.race([navigator.serviceWorker.ready,
    new Promise((resolve, reject) => setTimeout(() => reject(new Error('no service worker')), 10000))]));
  const manifest = await page.evaluate(async () => {
    const response = await fetch(document.querySelector('link[rel=manifest]').href);
    return response.json();
  });
  assert.deepStrictEqual(manifest.icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
  await new Promise((resolve) => server.close(resolve));
  server.closeAllConnections();
  await page.reload();
  await start(page, 'bookstore');
  await typeLine(page, '0');
  await ended(page, 3);
  await start(page, 'Game');
  await page.waitForSelector('#map-picture:not([hidden]) .castle', { timeout: 10000 });
  await page.waitForSelector('#choices button', { timeout: 10000 });
  await typeLine(page, '0');
  await ended(page, 0);
  await context.close();
});

test('a program that cannot load says which file in plain words, and loads when tried again', async () => {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const { page } = await open(context);
  await page.route('**/Game.wasm', (route) => route.fulfill({ status: 404, body: '' }));
  await page.click('#start-Game');
  await waitForStatus(page, 'could not start');
  const said = await statusOf(page);
  assert.match(said, /Game\.wasm 无法载入.*Game\.wasm could not be loaded/);
  assert.doesNotMatch(said, /Aborted|ASSERTIONS/);
  await page.unroute('**/Game.wasm');
  await start(page, 'Game');
  await context.close();
});

test('while a program loads the page says so, until its first prompt', async () => {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const { page } = await open(context);
  let release;
  const held = new Promise((resolve) => { release = resolve; });
  await page.route('**/bookstore.wasm', async (route) => { await held; await route.continue(); });
  await page.click('#start-bookstore');
  await waitForStatus(page, '正在载入 bookstore');
  assert.strictEqual(await page.getAttribute('#terminal', 'aria-busy'), 'true');
  release();
  await waitForStatus(page, 'bookstore 运行中');
  await waitForScreen(page, login);
  assert.strictEqual(await page.getAttribute('#terminal', 'aria-busy'), null);
  await context.close();
});

test('a program that crashes mid-run ends as any other: status, files kept, buttons usable', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  await start(page, 'bookstore');
  for (const answer of ['1', '8']) await typeLine(page, answer);
  await waitForScreen(page, '输入目标ID：');
  // The terminal fails on the program's next write: after the save, before the next prompt.
  await page.evaluate(() => {
    const term = window.moxiangTerminal;
    term.workingWrite = term.write;
    term.write = function (data, ...rest) {
      if (data instanceof Uint8Array) throw new Error('the terminal broke');
      return this.workingWrite(data, ...rest);
    };
  });
  await typeLine(page, 'boss');
  await ended(page, 134);
  assert.match((await download(page, 'ID.txt')).toString('latin1'), /^boss\n/);
  await page.evaluate(() => { window.moxiangTerminal.write = window.moxiangTerminal.workingWrite; });
  await start(page, 'bookstore');
  await typeLine(page, '0');
  await ended(page, 3);
  await context.close();
});

test('a sample that cannot be fetched is said, never written as a file', async () => {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  await context.route('**/samples/map.txt', (route) => route.fulfill({ status: 404, body: 'Not Found' }));
  const { page } = await open(context);
  await page.click('#start-Game');
  await waitForStatus(page, 'map.txt');
  await waitForScreen(page, '打开文件错误！');
  assert.match(await statusOf(page), /示例 map\.txt 无法取得/);
  assert.strictEqual(await page.$('#files a[download="map.txt"]'), null);
  await context.close();
});
