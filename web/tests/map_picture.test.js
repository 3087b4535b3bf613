// Game's map as a picture beside the terminal: drawn from what the program
// showed, marked as the warrior walks, tapped to move, and the two route
// answers; reached by the keyboard, big enough for fingers, and never
// loaded for the bookstore.
// Environment: as page_driver.js says.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { launch, close, address, screen, waitForScreen, typeLine, open, start, ended, scratchFile } =
  require('./page_driver');

let browser;
test.before(async () => { browser = await launch(); });
test.after(close);

const movePrompt = '请输入要去的城堡：';

// The castles and roads as the picture has them: names, roles, and where
// each castle is on the screen.
function picture(page) {
  return page.evaluate(() => {
    const figure = document.getElementById('map-picture');
    const castles = [...figure.querySelectorAll('.castle')].map((castle) => {
      const box = castle.getBoundingClientRect();
      return {
        name: castle.getAttribute('aria-label'),
        role: castle.getAttribute('role'),
        current: castle.getAttribute('aria-current'),
        x: box.x + box.width / 2,
        y: box.y + box.height / 2,
        size: Math.min(box.width, box.height),
      };
    });
    return {
      hidden: figure.hidden,
      settled: figure.dataset.settled === 'true',
      caption: figure.querySelector('figcaption').textContent,
      detail: figure.querySelector('.map-detail').textContent,
      end: figure.dataset.end,
      castles,
      roads: [...figure.querySelectorAll('.road')].map((road) => road.getAttribute('aria-label')),
      open: [...figure.querySelectorAll('.road.open')].map((road) => road.getAttribute('aria-label')),
      tree: figure.querySelectorAll('.road.tree').length,
      lit: [...figure.querySelectorAll('.castle.lit')].map((castle) => castle.querySelector('.letter').textContent),
      trail: figure.querySelector('.trail:not(.walk)')?.getAttribute('points').split(' ').filter(Boolean).length ?? 0,
      walk: figure.querySelector('.trail.walk')?.getAttribute('points').split(' ').filter(Boolean).length ?? 0,
    };
  });
}

// No two castles overlap.
function apart(castles) {
  for (const a of castles) {
    for (const b of castles) {
      if (a !== b) assert.ok(Math.hypot(a.x - b.x, a.y - b.y) >= a.size, `${a.name} and ${b.name} overlap`);
    }
  }
}

// A map file of castles named by letters, with wealths, and roads between
// places in letters: [from, to, danger].
function mapFile(letters, roads) {
  return `${letters.length} ${roads.length}\n${[...letters].map((letter, i) => `${letter} ${i}\n`).join('')}` +
    roads.map(([from, to, danger]) => `${from} ${to} ${danger}\n`).join('');
}

// Every road between count castles, or the first of them that a fixed walk
// over the pairs reaches.
function roadsBetween(count, most = Infinity) {
  const roads = [];
  for (let step = 1; step < count && roads.length < most; ++step) {
    for (let from = 0; from + step < count && roads.length < most; ++from) roads.push([from, from + step, (from * step) % 40]);
  }
  return roads;
}

const castle = (page, letter) => page.locator('#map-picture .castle', { has: page.locator(`.letter:text-is("${letter}")`) });
const here = async (page) => (await picture(page)).castles.find((c) => c.current === 'location')?.name ?? null;

// Until the picture, settled (or none drawn), passes check.
async function waitForPicture(page, check, what) {
  const deadline = Date.now() + 30000;
  let shown;
  while (!((shown = await picture(page)).settled || shown.hidden) || !check(shown)) {
    if (Date.now() > deadline) assert.fail(`the picture never showed ${what}:\n${JSON.stringify(shown, null, 1)}`);
    await page.waitForTimeout(30);
  }
  return shown;
}

test('the sample map drawn as Game showed it, the same at every load; nothing of it for the bookstore', async () => {
  const context = await browser.newContext();
  const { page, problems } = await open(context);
  const fetched = [];
  page.on('request', (request) => fetched.push(new URL(request.url()).pathname));
  await start(page, 'bookstore');
  assert.strictEqual((await picture(page)).hidden, true, 'a picture for the bookstore');
  assert.deepStrictEqual(fetched.filter((file) => /map_picture|game_lines|d3/.test(file)), [],
    'the picture loaded for the bookstore');
  await page.click('#stop');
  await ended(page, 129);
  await start(page, 'Game');
  const first = await waitForPicture(page, (shown) => !shown.hidden, 'the map');
  assert.strictEqual(first.castles.length, 16);
  assert.strictEqual(first.roads.length, 25, 'each road once');
  assert.ok(first.castles.some((c) => c.name === 'A 0：城堡A，财富值 0，起点'), 'A, the start');
  assert.ok(first.castles.some((c) => c.name === 'P 50：城堡P，财富值 50，终点'), 'P, the goal');
  assert.ok(first.castles.some((c) => c.name === 'O 40：城堡O，财富值 40'));
  assert.ok(first.roads.includes('城堡A 与 城堡B 之间的路，危险值 10'));
  assert.ok(first.roads.includes('城堡M 与 城堡P 之间的路，危险值 40'));
  apart(first.castles);
  await page.reload();
  await start(page, 'Game');
  const again = await waitForPicture(page, (shown) => !shown.hidden, 'the map');
  assert.deepStrictEqual(again.castles, first.castles, 'another picture of the same map');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test("a map of the user's own drawn instead: with a fault as the program kept it, empty not at all, dense, the largest", async () => {
  const printable = [...Array(94)].map((_, i) => String.fromCharCode(0x21 + i)).join('');
  const cases = [
    ['a small map', mapFile('ABP', [[0, 1, 4], [1, 2, 6]]), 3, ['城堡A 与 城堡B 之间的路，危险值 4', '城堡B 与 城堡P 之间的路，危险值 6']],
    ['a road that is not one', '3 3\nA 5\nB 7\nP 9\n0 1 4\n1 2 6\n0 x 1\n', 3, null],
    ['an empty map', '0 0\n', 0, []],
    ['26 castles and 100 roads', mapFile('ABCDEFGHIJKLMNOPQRSTUVWXYZ', roadsBetween(26, 100)), 26, 100],
    ['as many castles as the loader takes, every two joined', mapFile(printable, roadsBetween(94)), 94, 94 * 93 / 2],
  ];
  for (const [name, map, castles, roads] of cases) {
    const context = await browser.newContext();
    const { page } = await open(context);
    await page.setInputFiles('#upload', scratchFile('map.txt', map));
    if (roads) {
      await start(page, 'Game');
    } else {  // the fault is told, and a key pressed, before the menu
      await page.click('#start-Game');
      await waitForScreen(page, 'map.txt 第7行：');
      await page.keyboard.press('x');
      await waitForScreen(page, '请选择：');
    }
    const shown = await waitForPicture(page, (s) => s.castles.length === castles, `${castles} castles`);
    const castleLines = (await screen(page)).split('\n').filter((line) => /^城堡.\(/.test(line));
    if (castles < 94) {  // the largest map's lines outrun the terminal's scrollback
      assert.strictEqual(shown.castles.length, castleLines.length, `${name}: as the terminal shows them`);
    }
    assert.strictEqual(shown.hidden, castles === 0, `${name}: drawn`);
    if (Array.isArray(roads)) assert.deepStrictEqual(shown.roads, roads, `${name}: roads`);
    else if (roads) assert.strictEqual(shown.roads.length, roads, `${name}: roads`);
    apart(shown.castles);
    await context.close();
  }
});

test('a game played by typing and by tapping: the warrior marked where he stands, a win and a loss shown', async () => {
  for (const phone of [false, true]) {
    const context = await browser.newContext(phone
      ? { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 } : {});
    const page = await context.newPage();
    await page.goto(address());
    const tap = (letter) => (phone ? castle(page, letter).tap() : castle(page, letter).click());
    await start(page, 'Game');
    await typeLine(page, '1');
    await waitForScreen(page, movePrompt);
    let shown = await waitForPicture(page, (s) => s.castles.some((c) => c.current), 'the warrior');
    assert.strictEqual(await here(page), 'A 0：城堡A，财富值 0，起点');
    assert.deepStrictEqual(shown.open.sort(), ['城堡A 与 城堡B 之间的路，危险值 10', '城堡A 与 城堡C 之间的路，危险值 25',
      '城堡A 与 城堡D 之间的路，危险值 15']);
    assert.deepStrictEqual(shown.castles.filter((c) => c.role === 'button').map((c) => c.name),
      ['B 10：城堡B，财富值 10，前往', 'C 15：城堡C，财富值 15，前往', 'D 8：城堡D，财富值 8，前往']);
    if (phone) assert.ok(shown.castles.every((c) => c.size >= 44), 'a castle under 44 px');
    const before = await screen(page);
    await tap('P');  // no road from A: nothing typed
    await page.waitForTimeout(300);
    assert.strictEqual(await screen(page), before, 'a tap on a castle without a road from the warrior typed');
    await tap('C');
    await waitForScreen(page, `${movePrompt}C`);
    await waitForScreen(page, '当前在城堡 C , 可去的城堡如下：');
    await waitForPicture(page, (s) => s.castles.find((c) => c.current)?.name.startsWith('C 15：'), 'the warrior at C');
    for (const letter of ['a', 'c']) await typeLine(page, letter);
    await waitForScreen(page, '血量：25 财富值：30');
    await tap('A');
    shown = await waitForPicture(page, (s) => s.end === 'lost', 'the loss');
    assert.match(shown.caption, /^失败：勇士在城堡A血量耗尽。血量：0 财富值：30。/);
    assert.strictEqual(shown.trail, 5, 'the way walked');
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.press('x');
    await typeLine(page, '1');
    for (const letter of ['D', 'H', 'K', 'M', 'N']) {
      await waitForPicture(page, (s) => s.castles.some((c) => c.role === 'button' && c.name.startsWith(`${letter} `)), letter);
      await tap(letter);
    }
    await waitForScreen(page, '当前在城堡 N , 可去的城堡如下：');
    await typeLine(page, 'p');
    shown = await waitForPicture(page, (s) => s.end === 'won', 'the win');
    assert.strictEqual(shown.caption, '胜利！勇士到达城堡P。血量：25 财富值：102。');
    assert.strictEqual(await here(page), 'P 50：城堡P，财富值 50，终点');
    assert.strictEqual(shown.detail, '走过的路：A → D → H → K → M → N → P。');
    await context.close();
  }
});

test('the route answers: the least-danger tree, a castle\'s path, the search step by step as the program took its pairs, the greedy walk and its cost', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'Game');
  await typeLine(page, '2');
  await typeLine(page, '1');
  let shown = await waitForPicture(page, (s) => s.caption.startsWith('生命值最高'), 'the best-HP answer');
  assert.strictEqual(shown.tree, 15, 'the tree of the paths');
  assert.strictEqual(shown.lit.length, 16);
  await castle(page, 'G').focus();
  shown = await picture(page);
  assert.strictEqual(shown.detail, '城堡G：最小危险值 60，剩余血量 40，路线：A → B → F → I → G');
  assert.strictEqual(shown.trail, 5);
  assert.match(shown.castles.find((c) => c.name.startsWith('G ')).name, /最小危险值 60，剩余血量 40/);
  const steps = page.locator('#map-picture input[type=range]');
  for (const [step, lit, tree] of [[1, ['A'], 0], [3, ['A', 'B', 'D'], 2], [6, ['A', 'B', 'C', 'D', 'F'], 4]]) {
    await steps.fill(String(step));
    shown = await picture(page);
    assert.deepStrictEqual(shown.lit, lit, `step ${step}`);
    assert.strictEqual(shown.tree, tree, `step ${step}: roads of the tree`);
  }
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('x');
  await typeLine(page, '2');
  shown = await waitForPicture(page, (s) => s.caption.startsWith('财富值最高'), 'the best-wealth answer');
  assert.strictEqual(shown.caption, '财富值最高的路线：A → C → E → G → J → O → P，财富值 130。');
  assert.strictEqual(shown.detail, '沿途危险值共 180。勇士的 100 点血量撑不住：到城堡J时已耗尽。');
  assert.strictEqual(shown.walk, 7);
  await page.keyboard.press('x');
  await typeLine(page, '0');
  shown = await waitForPicture(page, (s) => s.caption.startsWith('地图'), 'the map again');
  assert.strictEqual(shown.trail + shown.walk, 0, 'the answer kept past the map screen');
  await typeLine(page, '0');
  await ended(page, 0);
  await context.close();
});

test('the keyboard: the castles open to the warrior are reached by Tab, Enter on one moves there, and Tab goes on past them', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'Game');
  await typeLine(page, '1');
  await waitForPicture(page, (s) => s.castles.some((c) => c.role === 'button'), 'the castles open');
  const focused = () => page.evaluate(() => document.activeElement.getAttribute('aria-label') || document.activeElement.id);
  const reached = [];
  for (let i = 0; i < 4; ++i) {
    await page.keyboard.press('Tab');
    reached.push(await focused());
  }
  assert.deepStrictEqual(reached.slice(0, 3), ['B 10：城堡B，财富值 10，前往', 'C 15：城堡C，财富值 15，前往', 'D 8：城堡D，财富值 8，前往']);
  assert.ok(!/^. \d/.test(reached[3]), `Tab stays in the picture: ${reached[3]}`);
  await page.keyboard.press('Shift+Tab');
  assert.strictEqual(await focused(), 'D 8：城堡D，财富值 8，前往');
  await page.keyboard.press('Enter');
  await waitForScreen(page, '当前在城堡 D , 可去的城堡如下：');
  await context.close();
});
