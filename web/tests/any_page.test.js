// The page as people use any page: copy and paste, text without keys,
// the keyboard alone, a screen reader, an accessibility checker, a sample
// restored on its own, a second tab that takes the folder over.
// Environment: as page_driver.js says.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { AxeBuilder } = require('@axe-core/playwright');
const {
  site, launch, blockingChromium, close, screen, waitForScreen, screenReadersCaughtUp, typeLine, open, start, ended, download, scratchFile,
} = require('./page_driver');

let browser;
test.before(async () => { browser = await launch(); });
test.after(close);

const clipboard = { permissions: ['clipboard-read', 'clipboard-write'] };
const bestHp = '最佳生命值路径结果如下：';
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.className);

async function waitForStatus(page, text) {
  await page.waitForFunction((t) => document.getElementById('status').textContent.includes(t), text, { timeout: 15000 });
}

test('Ctrl+V and Shift+Insert paste, and the pasted lines answer the prompts in order', async () => {
  for (const keys of ['Control+V', 'Shift+Insert']) {
    const context = await browser.newContext(clipboard);
    const { page } = await open(context);
    await start(page, 'Game');
    await page.evaluate(() => navigator.clipboard.writeText('2\n1\n'));
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.press(keys);
    await waitForScreen(page, bestHp);
    await context.close();
  }
});

test('Ctrl+C copies what is selected; with nothing selected it ends the program as Stop does', async () => {
  const context = await browser.newContext(clipboard);
  const { page } = await open(context);
  await start(page, 'Game');
  await page.focus('.xterm-helper-textarea');
  await page.evaluate(() => window.moxiangTerminal.selectLines(0, 2));
  await page.keyboard.press('Control+C');
  assert.match(await page.evaluate(() => navigator.clipboard.readText()), /欢迎来到远征秘境游戏/);
  assert.match(await page.textContent('#status'), /Game is running/, 'a copy ended the program');
  await page.evaluate(() => window.moxiangTerminal.clearSelection());
  await page.keyboard.type('12');
  await page.keyboard.press('Control+C');
  await ended(page, 129);
  assert.strictEqual(await focused(page), 'start-Game', 'the focus after the end');
  await context.close();
});

test('text that arrives without keys: each line break in it ends a line, as Enter does', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'Game');
  await page.focus('.xterm-helper-textarea');
  const client = await context.newCDPSession(page);
  await client.send('Input.insertText', { text: '2\n1\n' });
  await waitForScreen(page, bestHp);
  await context.close();
});

// Everything axe-core finds, or cannot decide, on the page as it is now.
async function findings(page) {
  await screenReadersCaughtUp(page);
  const results = await new AxeBuilder({ page }).analyze();
  return [...results.violations, ...results.incomplete]
    .map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

test('an accessibility checker finds nothing: idle, each program running, a route answer drawn, the load dialog open', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  assert.deepStrictEqual(await findings(page), [], 'idle');
  await start(page, 'bookstore');
  assert.deepStrictEqual(await findings(page), [], 'the bookstore running');
  await page.click('#stop');
  await ended(page, 129);
  await start(page, 'Game');
  await page.waitForSelector('#map-picture:not([hidden]) .castle');
  assert.deepStrictEqual(await findings(page), [], 'Game running, its map drawn');
  await typeLine(page, '2');
  await typeLine(page, '1');
  await page.waitForFunction(() => document.querySelector('#map-picture figcaption').textContent.startsWith('生命值最高'));
  assert.deepStrictEqual(await findings(page), [], 'a route answer drawn');
  await page.setInputFiles('#upload', scratchFile('accounts.txt', 'boss\n'));
  await page.waitForSelector('#load-as[open]');
  assert.deepStrictEqual(await findings(page), [], 'the load dialog open');
  await context.close();
});

test('a screen reader hears the page\'s languages: the terminal, its long output, and the warning that nothing is kept', async () => {
  const context = await blockingChromium();
  const { page } = await open(context);
  await start(page, 'Game');
  assert.strictEqual(await page.getAttribute('.xterm-helper-textarea', 'aria-label'), '终端输入 Terminal input');
  await page.waitForFunction(() => document.querySelector('.xterm .live-region').textContent.includes('输出太多'));
  assert.doesNotMatch(await page.textContent('.xterm .live-region'), /^Too much/m);
  assert.ok(await page.isVisible('#storage'));
  assert.strictEqual(await page.getAttribute('#storage', 'role'), 'alert', 'the warning is announced as it appears');
  await context.close();
});

test('the keyboard: no Tab reaches the terminal before a program runs; Stop gives the focus to the ended program\'s button', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  const reached = [];
  for (let i = 0; i < 10; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await focused(page));
  }
  assert.ok(!reached.some((name) => name.includes('xterm-helper-textarea')), `the terminal reached: ${reached}`);
  await page.focus('#start-bookstore');
  await page.keyboard.press('Enter');
  await waitForScreen(page, '请选择要登录的账户：');
  await page.keyboard.press('Shift+Tab');
  assert.strictEqual(await focused(page), 'stop');
  await page.keyboard.press('Enter');
  await ended(page, 129);
  assert.strictEqual(await focused(page), 'start-bookstore');
  await context.close();
});

test('a sample restored on its own: map.txt as it came, the user\'s ID.txt as it was', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const { page } = await open(context);
  await page.setInputFiles('#upload', scratchFile('ID.txt', 'boss\n'));
  await waitForStatus(page, 'ID.txt is loaded');
  await page.setInputFiles('#upload', scratchFile('map.txt', '1 0\nA 5\n'));
  await waitForStatus(page, 'map.txt is loaded');
  page.once('dialog', (dialog) => dialog.accept());
  await page.click('button[data-sample="map.txt"]');
  await waitForStatus(page, 'The sample map.txt is back');
  assert.deepStrictEqual(await download(page, 'map.txt'), fs.readFileSync(path.join(site, 'samples', 'map.txt')));
  assert.strictEqual((await download(page, 'ID.txt')).toString(), 'boss\n');
  await start(page, 'Game');
  await waitForScreen(page, '城堡P(50)');
  await context.close();
});

test('a second tab takes the folder over: the first stops as Stop stops it, and says why', async () => {
  const context = await browser.newContext();
  const first = (await open(context)).page;
  const second = (await open(context)).page;
  await start(first, 'bookstore');
  await second.click('#start-bookstore');
  await waitForStatus(second, 'Another tab is using the folder');
  await second.click('#take-over');
  await waitForScreen(second, '请选择要登录的账户：');
  await ended(first, 129);
  await waitForStatus(first, 'Another tab took the folder over');
  assert.ok(await second.isHidden('#take-over'));
  await typeLine(second, '0');
  await ended(second, 3);
  assert.ok(!(await screen(first)).includes('undefined'));
  await context.close();
});
