// The map as a learner's laboratory: what the picture shows is true in every
// state (the routes compared only when asked, the greedy walk only along its
// roads, every danger where it can be read), a phone's taps leave the page
// where it was, and the search and the greedy walk can be stepped both ways
// with the queue, the program's own search in pseudocode and each castle's
// current danger beside the picture.
// Environment: as page_driver.js says.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { launch, close, waitInPage, typeLine, open, start, scratchFile, crowding } = require('./page_driver');

let browser;
test.before(async () => { browser = await launch(); });
test.after(close);

const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const desktop = { viewport: { width: 1280, height: 800 } };
const choice = (page, words) => page.locator('#choices button', { hasText: words });
const caption = (page) => page.textContent('#map-picture figcaption');

async function waitForCaption(page, begins) {
  await waitInPage(page, (s) => document.querySelector('#map-picture figcaption').textContent.startsWith(s), begins,
    `a caption starting "${begins}"`);
}

async function withMap(context, map) {
  const { page, problems } = await open(context);
  if (map) await page.setInputFiles('#upload', scratchFile('map.txt', map));
  await start(page, 'Game');
  await page.waitForSelector('#map-picture:not([hidden]) .castle');
  return { page, problems };
}

// A map file of castles A, B, ... with wealth, and roads [from, to, danger]
// between their letters.
function mapFile(wealth, roads) {
  const letters = Object.keys(wealth);
  const at = (letter) => letters.indexOf(letter);
  return `${letters.length} ${roads.length}\n${letters.map((letter) => `${letter} ${wealth[letter]}\n`).join('')}` +
    roads.map(([from, to, danger]) => `${at(from)} ${at(to)} ${danger}\n`).join('');
}
const sixteen = (wealth) => Object.fromEntries([...'ABCDEFGHIJKLMNOP'].map((letter) => [letter, wealth[letter] ?? 0]));

// The greedy walk reaches O, which has no road to P; J lies between them.
const noRoadToP = mapFile(sixteen({ O: 9, J: 1 }), [['A', 'O', 10], ['O', 'J', 5], ['J', 'P', 5]]);

// Whether the comparison's part of the page is seen, or heard.
const compareShown = (page) => page.evaluate(() => {
  const compare = document.querySelector('#map-picture .map-compare');
  return compare.getClientRects().length > 0 && getComputedStyle(compare).visibility !== 'hidden';
});

test('the routes compared only when asked, and only the map shown now', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  assert.strictEqual(await compareShown(page), false, 'in the menu');
  await typeLine(page, '1');
  await waitForCaption(page, '勇士在城堡A');
  assert.strictEqual(await compareShown(page), false, 'in a game');
  await page.click('#stop');
  await start(page, 'Game');
  await typeLine(page, '2');
  await typeLine(page, '1');
  await waitForCaption(page, '生命值最高的路线');
  assert.strictEqual(await compareShown(page), false, 'at the least-danger answer');
  await page.click('#map-picture .map-both button');
  assert.strictEqual(await compareShown(page), true, 'asked for');
  await page.click('#stop');
  await page.setInputFiles('#upload', scratchFile('map.txt', noRoadToP));
  await start(page, 'Game');
  await page.waitForSelector('#map-picture:not([hidden]) .castle');
  const words = await page.textContent('#map-picture .map-compare');
  assert.ok(!/城堡[DHKMN]/.test(words), `the sample's routes still there: ${words}`);
  assert.strictEqual(await compareShown(page), false, 'on the next map');
  await context.close();
});

// The pieces of the greedy walk drawn, each as its two castles' letters.
const walkDrawn = (page) => page.evaluate(() => {
  const picture = document.getElementById('map-picture');
  const at = new Map([...picture.querySelectorAll('.road')].flatMap((road) => {
    const [, from, to] = /^城堡(.) 与 城堡(.) /u.exec(road.getAttribute('aria-label'));
    const line = road.querySelector('line');
    return line ? [[`${line.getAttribute('x1')},${line.getAttribute('y1')}`, from],
      [`${line.getAttribute('x2')},${line.getAttribute('y2')}`, to]] : [];
  }));
  return [...picture.querySelectorAll('.trail.walk')].flatMap((line) => {
    const points = line.getAttribute('points').split(' ').filter(Boolean);
    return points.slice(1).map((point, i) => `${at.get(points[i])}${at.get(point)}`);
  });
});

test('the greedy walk is drawn along its roads alone, and a step with no road is said, not drawn', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context, noRoadToP);
  await typeLine(page, '2');
  await typeLine(page, '2');
  await waitForCaption(page, '财富值最高的路线');
  assert.deepStrictEqual(await walkDrawn(page), ['AO']);
  assert.match(await page.textContent('#map-picture .map-detail'), /城堡O 与 城堡P 之间没有路/);
  await page.click('#map-picture .map-both button');
  assert.deepStrictEqual(await walkDrawn(page), ['AO']);
  await context.close();
});

test('on a phone a tap on a menu\'s button or on Continue leaves the page where it was, the warrior in view', async () => {
  const context = await browser.newContext(phone);
  const { page } = await open(context);
  await start(page, 'Game');
  const where = () => page.evaluate(() => ({
    scrolled: Math.round(window.scrollY),
    terminal: document.activeElement.classList.contains('xterm-helper-textarea'),
  }));
  const before = await where();
  await choice(page, '1.开始游戏').tap();
  await page.waitForSelector('#map-picture .castle.here');
  await page.waitForTimeout(200);  // a scroll the focus would make
  assert.deepStrictEqual(await where(), { ...before, terminal: false }, 'after 1.开始游戏');
  const warrior = await page.locator('#map-picture .castle.here').boundingBox();
  assert.ok(warrior.y >= 0 && warrior.y + warrior.height <= 844, `the warrior at ${warrior.y}`);
  await page.click('#stop');
  await start(page, 'Game');
  await choice(page, '2.最优路线').tap();
  await choice(page, '1.生命值最高').tap();
  await waitForCaption(page, '生命值最高的路线');
  const atAnswer = await where();
  await choice(page, '继续').tap();
  await choice(page, '0.返回上层子菜单').waitFor();
  await page.waitForTimeout(200);
  assert.deepStrictEqual(await where(), { ...atAnswer, terminal: false }, 'after 继续');
  await context.close();
});

// How many roads have their danger drawn nowhere on the picture, and how many a loop.
const dangersMissing = (page) => page.evaluate(() => {
  const picture = document.getElementById('map-picture');
  const drawn = [...picture.querySelectorAll('.map-marks > .danger')].filter((word) => word.getClientRects().length > 0).length;
  return `${picture.querySelectorAll('.road').length - drawn} of ${picture.querySelectorAll('.road').length}`;
});

test('every road\'s danger drawn by it, clear of every castle and word, at a desktop\'s size and a phone\'s', async () => {
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  const roads = [];
  for (let step = 1; roads.length < 100; ++step) {
    for (let from = 0; from + step < 26 && roads.length < 100; ++from) roads.push([letters[from], letters[from + step], (from * step) % 40]);
  }
  const maps = [['the sample', null], ['26 castles, 100 roads', mapFile(Object.fromEntries([...letters].map((l, i) => [l, i])), roads)]];
  for (const [size, screen] of [['desktop', desktop], ['phone', phone]]) {
    for (const [name, map] of maps) {
      const context = await browser.newContext(screen);
      const { page } = await withMap(context, map);
      assert.deepStrictEqual(await crowding(page), [], `${name} at a ${size}'s size`);
      assert.match(await dangersMissing(page), /^0 of/, `${name} at a ${size}'s size`);
      await context.close();
    }
  }
});

test('a greedy walk that reaches nothing says so, not that HP sufficed', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context, mapFile(sixteen({ B: 5, C: 3 }), [['A', 'B', 14], ['B', 'C', 20]]));
  await typeLine(page, '2');
  await typeLine(page, '2');
  await waitForCaption(page, '财富值最高的路线');
  const detail = await page.textContent('#map-picture .map-detail');
  assert.doesNotMatch(detail, /够用|到达时/, detail);
  assert.match(detail, /停在城堡C/, detail);
  assert.match(await caption(page), /到不了城堡O/);
  await context.close();
});

test('an error in a handler of the picture is not the program\'s: Game plays on', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  await page.evaluate(() => document.getElementById('map-picture').addEventListener('click', () => {
    throw new Error('a fault of the picture');
  }));
  await typeLine(page, '1');
  await page.waitForSelector('#map-picture .castle.open[data-castle="B"]');
  await page.click('#map-picture .castle[data-castle="B"]');
  await waitForCaption(page, '勇士在城堡B');
  assert.match(await page.textContent('#status'), /Game 运行中/);
  await context.close();
});
