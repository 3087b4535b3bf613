// The page in Firefox ESR, driven over WebDriver BiDi (puppeteer-core): both
// programs played to the end, the folder kept through a reload, one's own
// map drawn and played by tapping, the keyboard, Ctrl+C, the accessibility
// checker, a second tab, a sample restored, and a browser set to block site
// data, which keeps nothing.
// What only Chromium's own protocol can drive stays in the other files: an
// input method's composition, text inserted without keys, the clipboard
// (Firefox gives a driven page no permission to read or write it), a slowed
// CPU, requests answered by the test, downloads, phone emulation; and Enter
// on a focused button, which the driver delivers as keys but not as the
// click Firefox makes of them for a person.
// Environment: as page_driver.js says.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {
  launchFirefox, close, screen, waitForScreen, waitInPage, screenReadersCaughtUp, typeLine, open, start, ended,
  scratchFile, crowding,
} = require('./page_driver');

let browser;
test.before(async () => { browser = await launchFirefox(); });
test.after(close);

const status = (page) => page.evaluate(() => document.getElementById('status').textContent);
const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.className);
const fileList = (page) => page.evaluate(() => [...document.querySelectorAll('#files a')].map((link) => link.textContent));

async function inNewContext(body) {
  const context = await browser.createBrowserContext();
  try {
    await body(context);
  } finally {
    await context.close();
  }
}

test('both programs played to the end; an account added in Chinese is kept through a reload', () => inNewContext(async (context) => {
  const { page, problems } = await open(context);
  await start(page, 'bookstore');
  for (const line of ['5', '小王']) await typeLine(page, line);
  await waitForScreen(page, '请输入操作序号：');
  await typeLine(page, '0');
  await ended(page, 0);
  await page.reload();
  await waitInPage(page, () => document.querySelectorAll('#files a').length > 0, null, 'the files kept');
  await start(page, 'bookstore');
  await waitForScreen(page, '小王');
  await page.click('#stop');
  await ended(page, 129);
  await start(page, 'Game');
  for (const line of ['1', 'd', 'h', 'k', 'm', 'n', 'p']) await typeLine(page, line);
  await waitForScreen(page, '游戏胜利！感谢游玩！最终勇者状态：');
  assert.match(await page.evaluate(() => document.querySelector('#map-picture figcaption').textContent), /^胜利！/);
  assert.deepStrictEqual(problems, []);
}));

test("one's own map drawn and played by tapping; both route answers drawn", () => inNewContext(async (context) => {
  const { page } = await open(context);
  const upload = await page.$('#upload');
  await upload.uploadFile(scratchFile('map.txt', '3 2\nA 5\nB 7\nP 9\n0 1 4\n1 2 6\n'));
  await waitInPage(page, () => document.getElementById('status').textContent.includes('map.txt is loaded'), null, 'the map loaded');
  await start(page, 'Game');
  await waitInPage(page, () => document.querySelectorAll('#map-picture .castle').length === 3, null, 'three castles');
  await typeLine(page, '1');
  for (const letter of ['B', 'P']) {
    await waitInPage(page, (l) => document.querySelector(`#map-picture .castle[data-castle="${l}"]`).getAttribute('role') === 'button',
      letter, `castle ${letter} open`);
    await page.click(`#map-picture .castle[data-castle="${letter}"]`);
  }
  await waitForScreen(page, '游戏胜利！感谢游玩！最终勇者状态：');
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('x');
  await typeLine(page, '2');
  await typeLine(page, '2');
  await waitInPage(page, () => document.querySelector('#map-picture figcaption').textContent.startsWith('财富值最高'), null,
    'the best-wealth answer');
}));

test('the keyboard: no terminal in the Tab order before a program; Ctrl+C ends the program and gives the focus to its button', () => inNewContext(async (context) => {
  const { page } = await open(context);
  for (let i = 0; i < 10; ++i) {
    await page.keyboard.press('Tab');
    assert.ok(!/terminal|xterm/.test(await focused(page)), 'the terminal reached before a program runs');
  }
  await start(page, 'Game');
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.type('12');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await ended(page, 129);
  assert.strictEqual(await focused(page), 'start-Game');
}));

// What axe-core finds or cannot decide; with every rule on, its
// experimental ones too, what it finds that is serious or worse.
async function findings(page, { everyRule = false } = {}) {
  await screenReadersCaughtUp(page);
  if (!(await page.evaluate(() => Boolean(window.axe)))) {
    await page.addScriptTag({ content: fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8') });
  }
  return page.evaluate(async (all) => {
    const rules = all ? Object.fromEntries(window.axe.getRules().map(({ ruleId }) => [ruleId, { enabled: true }])) : {};
    const results = await window.axe.run(document, { rules });
    const found = all ? results.violations.filter((rule) => ['serious', 'critical'].includes(rule.impact))
      : [...results.violations, ...results.incomplete];
    return found.map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target).join(', ')}`);
  }, everyRule);
}

test('an accessibility checker finds nothing: idle, each program running', () => inNewContext(async (context) => {
  const { page } = await open(context);
  assert.deepStrictEqual(await findings(page), [], 'idle');
  await start(page, 'bookstore');
  assert.deepStrictEqual(await findings(page), [], 'the bookstore running');
  await page.click('#stop');
  await ended(page, 129);
  await start(page, 'Game');
  await waitInPage(page, () => document.querySelectorAll('#map-picture .castle').length === 16, null, 'the map');
  assert.deepStrictEqual(await findings(page), [], 'Game running');
}));

const caption = (page) => page.evaluate(() => document.querySelector('#map-picture figcaption').textContent);
const waitForCaption = (page, text) => waitInPage(page,
  (t) => document.querySelector('#map-picture figcaption').textContent.startsWith(t), text, `a caption starting "${text}"`);
const chooseItem = (page, words) => page.evaluate((w) => [...document.querySelectorAll('#choices button')]
  .find((button) => button.textContent.startsWith(w))?.click(), words);
const castleOpen = (page, letter) => waitInPage(page,
  (l) => Boolean(document.querySelector(`#map-picture .castle.open[data-castle="${l}"]`)), letter, `castle ${letter} open`);

test('the picture as a learner uses it: the way walked, menus and castles by clicks, a double click, the search, both routes, legible, every checker rule, cleared at the end', () => inNewContext(async (context) => {
  const { page, problems } = await open(context);
  await (await page.$('#upload')).uploadFile(scratchFile('map.txt', '4 4\nA 0\nB 5\nC 5\nP 9\n0 1 10\n0 2 10\n1 3 10\n2 3 10\n'));
  await waitInPage(page, () => document.getElementById('status').textContent.includes('map.txt is loaded'), null, 'the map loaded');
  await start(page, 'Game');
  await waitInPage(page, () => document.querySelectorAll('#choices button').length === 3, null, 'the menu as buttons');
  await chooseItem(page, '1.开始游戏');
  await castleOpen(page, 'C');
  await page.click('#map-picture .castle[data-castle="C"]');
  await waitForCaption(page, '勇士在城堡C');
  assert.match(await focused(page), /xterm-helper-textarea/, 'the focus after a click');
  await castleOpen(page, 'P');
  await page.click('#map-picture .castle[data-castle="P"]', { count: 2 });
  await waitForCaption(page, '胜利！');
  assert.strictEqual(await page.evaluate(() => document.querySelector('#map-picture .map-detail').textContent), '走过的路：A → C → P。');
  await new Promise((resolve) => { setTimeout(resolve, 300); });
  assert.ok(!(await screen(page)).includes('不可以停下不走'), 'a double click moved twice');
  await chooseItem(page, '继续');
  await chooseItem(page, '2.最优路线');
  await chooseItem(page, '1.生命值最高');
  await waitForCaption(page, '生命值最高的路线');
  await page.evaluate(() => {
    const steps = document.querySelector('#map-picture .map-steps input');
    steps.value = '1';
    steps.dispatchEvent(new Event('input'));
  });
  assert.strictEqual(await page.evaluate(() => document.querySelector('#map-picture .map-steps output').textContent),
    '第 1/5 步。取出（0，城堡A）：城堡A定为 0。试过：城堡B 10（新候选）、城堡C 10（新候选）。候选：城堡B 10、城堡C 10。');
  assert.deepStrictEqual(await crowding(page), [], 'the search part way');
  assert.deepStrictEqual(await findings(page, { everyRule: true }), [], 'the search part way');
  await page.click('#map-picture .map-both button');
  await waitForCaption(page, '两条路线对照');
  assert.deepStrictEqual(await crowding(page), [], 'both routes');
  assert.deepStrictEqual(await findings(page, { everyRule: true }), [], 'both routes');
  await page.click('#stop');
  await ended(page, 129);
  assert.ok(!(await caption(page)).includes('可去'));
  assert.deepStrictEqual(problems, []);
}));

test('a second tab takes the folder over; the first stops and says why', () => inNewContext(async (context) => {
  const first = (await open(context)).page;
  const second = (await open(context)).page;
  await start(first, 'bookstore');
  await second.click('#start-bookstore');
  await waitInPage(second, () => !document.getElementById('take-over').hidden, null, 'the offer to take over');
  await second.click('#take-over');
  await waitForScreen(second, '请选择要登录的账户：');
  await ended(first, 129);
  assert.match(await status(first), /Another tab took the folder over/);
}));

test('a sample restored on its own', () => inNewContext(async (context) => {
  const { page } = await open(context);
  await (await page.$('#upload')).uploadFile(scratchFile('map.txt', '1 0\nA 5\n'));
  await waitInPage(page, () => document.getElementById('status').textContent.includes('map.txt is loaded'), null, 'the map loaded');
  // The list is drawn anew with the file loaded: its buttons are the new list's.
  await waitInPage(page, () => [...document.querySelectorAll('#files a')].some((link) => link.textContent === 'map.txt (8 B)'),
    null, 'the map listed');
  page.once('dialog', (dialog) => dialog.accept());
  await page.click('button[data-sample="map.txt"]');
  await waitInPage(page, () => document.getElementById('status').textContent.includes('The sample map.txt is back'), null,
    'the sample back');
  const sample = fs.readFileSync(path.join(process.env.SITE, 'samples', 'map.txt'));
  assert.ok((await fileList(page)).includes(`map.txt (${sample.length} B)`));
}));

test('where Firefox is set to block site data, both programs play and the page says nothing is kept', async () => {
  const blocking = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    extraPrefsFirefox: { 'network.cookie.cookieBehavior': 2 },
  });
  try {
    const { page } = await open(blocking.defaultBrowserContext());
    await start(page, 'bookstore');
    await typeLine(page, '1');
    await waitForScreen(page, '请输入操作序号：');
    assert.ok(await page.evaluate(() => !document.getElementById('storage').hidden), 'the page says nothing is kept');
    await page.click('#stop');
    await ended(page, 129);
    await start(page, 'Game');
    await waitInPage(page, () => Boolean(document.querySelector('#map-picture:not([hidden]) .castle')), null, 'the map drawn');
    assert.ok(!(await screen(page)).includes('undefined'));
  } finally {
    await blocking.close();
  }
});

test('the map as a laboratory: compared only when asked, the search stepped both ways with its queue, a map edited, refused by the loader, saved and played', () => inNewContext(async (context) => {
  const { page } = await open(context);
  await start(page, 'Game');
  await waitInPage(page, () => document.querySelectorAll('#map-picture .castle').length === 16, null, 'the sample map');
  const shown = (selector) => page.evaluate((s) => document.querySelector(s).getClientRects().length > 0, selector);
  const text = (selector) => page.evaluate((s) => document.querySelector(s).textContent, selector);
  assert.strictEqual(await shown('#map-picture .map-compare'), false, 'the comparison in the menu');
  await typeLine(page, '2');
  await typeLine(page, '1');
  await waitInPage(page, () => document.querySelector('#map-picture figcaption').textContent.startsWith('生命值最高'), null, 'the answer');
  for (let step = 26; step > 0; --step) await page.click('#map-picture .map-steps .back');
  assert.deepStrictEqual(await page.evaluate(() => [...document.querySelectorAll('#map-picture .map-queue li')].map((li) => li.textContent)),
    ['（0，城堡A，来自A）']);
  await page.click('#map-picture .map-steps .on');
  assert.match(await text('#map-picture .map-steps output'), /^第 1\/26 步。取出（0，城堡A）/);
  assert.strictEqual(await page.evaluate(() => document.querySelector('#map-picture .map-code li[aria-current="step"]').textContent.trim()),
    '对它每个未定的邻居 v：把（危险值 + 路的危险值，v，它）放入队列');
  await page.click('#map-picture .map-edit-open button');
  await page.click('#map-picture .castle[data-castle="B"]');
  await page.$eval('#map-picture .map-editor .wealth', (field) => field.select());
  await page.keyboard.type('x1');
  await waitInPage(page, () => /载入程序不接受.*第3行/.test(document.querySelector('#map-picture .map-edit-said').textContent), null,
    'the loader\'s refusal');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await page.keyboard.type('33');
  await waitInPage(page, () => /载入程序接受/.test(document.querySelector('#map-picture .map-edit-said').textContent), null, 'taken');
  await page.click('#map-picture .map-editor .save');
  await waitInPage(page, () => /财富值 33/.test(document.querySelector('#map-picture .castle[data-castle="B"]')?.getAttribute('aria-label') ?? '')
    && document.getElementById('status').textContent.includes('Game 运行中'), null, 'Game again on the new map');
  assert.match(await screen(page), /城堡B\(33\)/);
}));
