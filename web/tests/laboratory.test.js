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
const { AxeBuilder } = require('@axe-core/playwright');
const {
  launch, close, waitInPage, waitForScreen, screenReadersCaughtUp, typeLine, open, start, ended, scratchFile, crowding,
} = require('./page_driver');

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

const steps = (page) => page.locator('#map-picture .map-steps');
// What the replay shows now: its words, the pair just taken, the queue, the
// line of the search marked, each castle's row, the castle marked as taken.
const lab = (page) => page.evaluate(() => {
  const figure = document.getElementById('map-picture');
  const texts = (selector) => [...figure.querySelectorAll(selector)].map((item) => item.textContent);
  return {
    words: figure.querySelector('.map-steps output').textContent,
    taken: figure.querySelector('.map-taken').textContent,
    queue: texts('.map-queue li'),
    line: [...figure.querySelectorAll('.map-code li')].findIndex((line) => line.getAttribute('aria-current') === 'step'),
    rows: [...figure.querySelectorAll('.map-table tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent).join(' ')),
    step: figure.querySelector('.castle[aria-current="step"]')?.dataset.castle ?? null,
  };
});

async function atAnswer(page, answer) {
  await typeLine(page, '2');
  await typeLine(page, answer);
  await waitForCaption(page, answer === '1' ? '生命值最高的路线' : '财富值最高的路线');
}

test('the search shown whole, stepped both ways: the queue as the program holds it, its line of the search, each castle now', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  await atAnswer(page, '1');
  const whole = await lab(page);
  assert.match(whole.words, /^第 26\/26 步/);
  assert.deepStrictEqual(whole.queue, ['（空）empty']);
  assert.ok(whole.rows.every((row) => row.endsWith('已定')), whole.rows.join('; '));
  await steps(page).locator('input').fill('0');
  const start = await lab(page);
  assert.deepStrictEqual([start.queue, start.line, start.rows[0], start.rows[1], start.step],
    [['（0，城堡A，来自A）'], 0, 'A 0 — 候选', 'B ∞ — 未到', null]);
  const seen = [start];
  for (let step = 1; step <= 26; ++step) {
    await steps(page).locator('.on').click();
    seen.push(await lab(page));
  }
  assert.deepStrictEqual([seen[1].taken, seen[1].queue, seen[1].line, seen[1].rows[1], seen[1].step],
    ['刚取出：（0，城堡A，来自A），定下城堡A。', ['（10，城堡B，来自A）', '（15，城堡D，来自A）', '（25，城堡C，来自A）'], 5,
      'B 10 A 候选', 'A']);
  // A pair the search throws away: waiting in the queue, marked so, until it is taken.
  const thrown = seen.findIndex((moment) => /已定，丢弃/.test(moment.taken));
  assert.ok(thrown > 0, 'no pair thrown away');
  const pair = /（\d+，城堡.，来自.）/.exec(seen[thrown].taken)[0];
  assert.ok(seen[thrown - 1].queue.includes(`${pair}，将被丢弃`), `${pair} in ${seen[thrown - 1].queue}`);
  assert.strictEqual(seen[thrown].line, 3);
  for (let step = 25; step >= 0; --step) {
    await steps(page).locator('.back').click();
    assert.deepStrictEqual(await lab(page), seen[step], `back at step ${step}`);
  }
  // At a desktop's size the step's words, the picture and the queue are in view together.
  await steps(page).locator('.on').click();
  await steps(page).scrollIntoViewIfNeeded();
  const boxes = await page.evaluate(() => ['.map-steps output', '.castle[aria-current="step"]', '.map-queue li', '.map-code li[aria-current]']
    .map((selector) => {
      const box = document.querySelector(`#map-picture ${selector}`).getBoundingClientRect();
      return `${selector} ${box.top >= 0 && box.bottom <= window.innerHeight ? 'in view' : `at ${Math.round(box.top)}`}`;
    }));
  assert.deepStrictEqual(boxes, boxes.map((box) => box.replace(/ (in view|at -?\d+)$/, ' in view')));
  await context.close();
});

test('the replay plays at the speed chosen, from the start', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  await atAnswer(page, '1');
  await page.clock.install();
  await steps(page).locator('select').selectOption('350');
  await steps(page).locator('.play').click();
  await page.clock.runFor(350 * 3);
  assert.match((await lab(page)).words, /^第 3\/26 步/);
  await steps(page).locator('select').selectOption('1400');
  await page.clock.runFor(1400);
  assert.match((await lab(page)).words, /^第 4\/26 步/);
  await steps(page).locator('.play').click();
  await page.clock.runFor(1400 * 3);
  assert.match((await lab(page)).words, /^第 4\/26 步/, 'paused');
  await context.close();
});

test('the greedy walk stepped: the neighbours compared with their wealth, the one chosen, the danger and HP, where HP runs out', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  await atAnswer(page, '2');
  await steps(page).locator('input').fill('0');
  assert.match((await lab(page)).words, /^第 0\/6 步。从城堡A出发，血量 100。/);
  await steps(page).locator('.on').click();
  assert.deepStrictEqual(await page.evaluate(() => [...document.querySelectorAll('#map-picture .map-walk li')].map((li) => li.textContent)),
    ['城堡B：财富值 10', '城堡C：财富值 15，选中', '城堡D：财富值 8']);
  assert.match((await lab(page)).words, /比较邻居的财富值：城堡B 10、城堡C 15、城堡D 8；选最富的城堡C。路的危险值 25。危险值累计 25，血量 75。/);
  for (let step = 2; step <= 4; ++step) await steps(page).locator('.on').click();
  assert.match((await lab(page)).words, /选最富的城堡J。.*血量 -30。血量在这里耗尽。/);
  await context.close();
});

test('on a phone the replay keeps each step\'s castles in view, and its controls are reached before the castles', async () => {
  const context = await browser.newContext(phone);
  const { page } = await withMap(context);
  await atAnswer(page, '1');
  await steps(page).locator('input').fill('0');
  for (let step = 1; step <= 26; ++step) {
    await steps(page).locator('.on').tap();
    await page.waitForTimeout(50);  // the panning's frame
    const out = await page.evaluate(() => {
      const view = document.querySelector('#map-picture .map-view').getBoundingClientRect();
      const castle = document.querySelector('#map-picture .castle[aria-current="step"]').getBoundingClientRect();
      return castle.x < view.x - 1 || castle.right > view.right + 1;
    });
    assert.strictEqual(out, false, `step ${step}`);
  }
  await context.close();
  const wide = await browser.newContext(desktop);
  const { page: again } = await withMap(wide);
  await atAnswer(again, '1');
  await again.focus('.xterm-helper-textarea');
  const reached = [];
  for (let i = 0; i < 8 && !reached.includes('range'); ++i) {
    await again.keyboard.press('Tab');
    reached.push(await again.evaluate(() => (document.activeElement.dataset.castle ? 'castle' : document.activeElement.type)));
  }
  assert.ok(reached.includes('range') && !reached.includes('castle'), `Tab reached: ${reached}`);
  await wide.close();
});

// What axe-core finds that is serious or worse.
async function serious(page) {
  await screenReadersCaughtUp(page);
  const results = await new AxeBuilder({ page }).analyze();
  return results.violations.filter((rule) => ['serious', 'critical'].includes(rule.impact))
    .map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

test('every region that scrolls can be reached by the keyboard: the picture wider than a phone, the terminal once its run ended', async () => {
  const context = await browser.newContext(phone);
  const { page } = await withMap(context);
  await atAnswer(page, '1');
  assert.deepStrictEqual(await serious(page), [], 'the search on a phone');
  await page.click('#stop');
  await ended(page, 129);
  assert.deepStrictEqual(await serious(page), [], 'the run ended');
  await context.close();
});

const editor = (page) => page.locator('#map-picture .map-editor');
const said = (page) => page.textContent('#map-picture .map-edit-said');
async function loaderAnswered(page, begins) {
  await waitInPage(page, (s) => document.querySelector('#map-picture .map-edit-said').textContent.startsWith(s), begins,
    `the editor saying "${begins}"`);
}

test('the map edited in the page: a castle added and moved, a wealth and a danger changed, a road added, undone; saved and played', async () => {
  const context = await browser.newContext({ ...desktop, acceptDownloads: true });
  const { page } = await withMap(context);
  await page.click('#map-picture .map-edit-open button');
  await loaderAnswered(page, '载入程序接受');
  await editor(page).locator('.add-castle').click();
  await page.waitForSelector('#map-picture .castle[data-castle="Q"].chosen');
  await editor(page).locator('.wealth').fill('7');
  const at = await page.locator('#map-picture .castle[data-castle="Q"]').boundingBox();
  await page.mouse.move(at.x + at.width / 2, at.y + at.height / 2);
  await page.mouse.down();
  await page.mouse.move(at.x + at.width / 2 - 60, at.y + at.height / 2 + 40, { steps: 5 });
  await page.mouse.up();
  const moved = await page.locator('#map-picture .castle[data-castle="Q"]').boundingBox();
  assert.ok(Math.abs(moved.x - (at.x - 60)) < 3 && Math.abs(moved.y - (at.y + 40)) < 3, `moved to ${moved.x},${moved.y}`);
  await editor(page).locator('.add-road').click();
  await page.click('#map-picture .castle[data-castle="Q"]');
  await page.click('#map-picture .castle[data-castle="P"]');
  await editor(page).locator('.danger').fill('5');
  await editor(page).locator('.add-road').click();
  await page.click('#map-picture .castle[data-castle="A"]');
  await page.click('#map-picture .castle[data-castle="Q"]');
  await editor(page).locator('.undo').click();
  assert.strictEqual(await page.isVisible('#map-picture .road[aria-label^="城堡A 与 城堡Q"]'), false, 'undone');
  await loaderAnswered(page, '载入程序接受');
  await editor(page).locator('.save').click();
  await waitInPage(page, () => document.querySelector('#map-picture figcaption').textContent.startsWith('地图：17 座城堡，26 条路'), null, 'Game on the new map');
  const kept = await page.locator('#map-picture .castle[data-castle="Q"]').boundingBox();
  assert.ok(Math.abs(kept.x - moved.x) < 3 && Math.abs(kept.y - moved.y) < 3, 'where it was moved to');
  const [file] = await Promise.all([page.waitForEvent('download'), page.click('#files a[download="map.txt"]')]);
  const text = require('fs').readFileSync(await file.path(), 'latin1');
  assert.match(text, /^17 26\n/);
  assert.match(text, /\nQ 7\n/);
  assert.match(text, /\n16 15 5\n$/);
  await typeLine(page, '2');
  await typeLine(page, '1');
  await waitForCaption(page, '生命值最高的路线');
  assert.match(await page.textContent('#map-picture .map-table'), /Q/);
  await context.close();
});

test('what the game\'s loader refuses, the editor refuses, in the loader\'s own words', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  await page.click('#map-picture .map-edit-open button');
  await page.click('#map-picture .castle[data-castle="C"]');
  await editor(page).locator('.wealth').fill('9999999999');
  await loaderAnswered(page, '载入程序不接受');
  assert.match(await said(page), /map\.txt 第4行：此处应为第3个城堡的财富值（整数）。/);
  assert.strictEqual(await editor(page).locator('.save').isDisabled(), true);
  await editor(page).locator('.wealth').fill('15');
  await loaderAnswered(page, '载入程序接受');
  await editor(page).locator('.cancel').click();
  assert.strictEqual(await page.isVisible('#map-picture .map-editor'), false);
  await context.close();
});

test('on a phone by taps alone: a random map made, a castle deleted, saved, played and its search stepped', async () => {
  const context = await browser.newContext(phone);
  const { page } = await withMap(context);
  await page.tap('#map-picture .map-edit-open button');
  await editor(page).locator('.random-castles').fill('16');
  await editor(page).locator('.random-roads').fill('30');
  await editor(page).locator('.random').tap();
  await waitInPage(page, () => /16 座城堡，30 条路/.test(document.querySelector('#map-picture figcaption').textContent), null, 'a random map');
  await page.locator('#map-picture .castle[data-castle="D"]').tap();
  await editor(page).locator('.delete-castle').tap();
  await loaderAnswered(page, '改了名');
  await page.locator('#map-picture .map-editor .add-castle').tap();
  await loaderAnswered(page, '载入程序接受');
  await editor(page).locator('.save').tap();
  await waitInPage(page, () => document.querySelector('#map-picture figcaption').textContent.startsWith('地图：16 座城堡'), null, 'Game on it');
  await choice(page, '1.开始游戏').tap();
  await page.waitForSelector('#map-picture .castle.open');
  await page.locator('#map-picture .castle.open').first().tap();
  await waitForCaption(page, '勇士在城堡');
  await context.close();
});

test('guess first: asked before the step is shown, told right or wrong and why, then shown it', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  await atAnswer(page, '1');
  await steps(page).locator('input').fill('1');
  await steps(page).locator('.guess').click();
  await steps(page).locator('.on').click();
  const asked = await page.evaluate(() => ({
    ask: document.querySelector('#map-picture .map-guess-ask').textContent,
    options: [...document.querySelectorAll('#map-picture .map-guess-options button')].map((b) => b.textContent),
    queueShown: !document.querySelector('#map-picture .map-search').hidden,
  }));
  assert.deepStrictEqual(asked, { ask: '下一座定下的是哪座城堡？ Which castle is settled next?', options: ['城堡B', '城堡C', '城堡D'], queueShown: false });
  assert.match((await lab(page)).words, /^第 1\/26 步/, 'not shown before the guess');
  await page.click('#map-picture .map-guess-options button:text-is("城堡C")');
  assert.strictEqual(await page.textContent('#map-picture .map-guess-said'),
    '不对：下一座定下的是城堡B（候选危险值 10）。城堡C的候选危险值更大（25 比 10）。');
  assert.match((await lab(page)).words, /^第 2\/26 步。取出（10，城堡B）/);
  await steps(page).locator('.on').click();
  await page.click('#map-picture .map-guess-options button:text-is("城堡D")');
  assert.match(await page.textContent('#map-picture .map-guess-said'), /^对！城堡D的候选危险值 15/);
  await context.close();
});

test('keys typed while a program starts again are kept for it', async () => {
  const context = await browser.newContext(desktop);
  const { page } = await withMap(context);
  for (let round = 0; round < 3; ++round) {
    await page.click('#stop');
    await ended(page, 129);
    await page.click('#start-Game');
    await page.keyboard.type('2');
    await page.keyboard.press('Enter');
    await waitForScreen(page, '===最优路线寻找===');
  }
  await context.close();
});

test('on a phone a castle is moved by a finger while the map is edited, and the page does not pan instead', async () => {
  const context = await browser.newContext(phone);
  const { page } = await withMap(context);
  await page.tap('#map-picture .map-edit-open button');
  const castle = page.locator('#map-picture .castle[data-castle="A"]');
  await castle.scrollIntoViewIfNeeded();
  const at = await castle.boundingBox();
  const client = await context.newCDPSession(page);
  const touch = (type, x, y) => client.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
  const [x, y] = [at.x + at.width / 2, at.y + at.height / 2];
  const scrolled = await page.evaluate(() => [window.scrollY, document.querySelector('#map-picture .map-view').scrollLeft]);
  await touch('touchStart', x, y);
  for (let i = 1; i <= 5; ++i) await touch('touchMove', x - 8 * i, y + 6 * i);
  await touch('touchEnd');
  const moved = await castle.boundingBox();
  assert.ok(Math.abs(moved.x - (at.x - 40)) < 4 && Math.abs(moved.y - (at.y + 30)) < 4, `moved to ${moved.x},${moved.y} from ${at.x},${at.y}`);
  assert.deepStrictEqual(await page.evaluate(() => [window.scrollY, document.querySelector('#map-picture .map-view').scrollLeft]), scrolled);
  await context.close();
});
