// The map picture as a learner uses it: the way drawn is the way the program
// walked, a whole game and both answers by taps alone, the focus where
// typing goes on, one move for a double click, the search replayed as the
// program ran it, the words cleared when a run ends, every rule of the
// accessibility checker, and both programs where the browser keeps no site
// data (its own setting, not a missing API).
// Environment: as page_driver.js says.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { AxeBuilder } = require('@axe-core/playwright');
const axe = require('axe-core');
const { launch, blockingChromium, close, address, screen, waitForScreen, waitInPage, screenReadersCaughtUp, typeLine, open, start, ended,
  scratchFile, crowding } = require('./page_driver');

let browser;
test.before(async () => { browser = await launch(); });
test.after(close);

const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 };
const caption = (page) => page.textContent('#map-picture figcaption');
const detail = (page) => page.textContent('#map-picture .map-detail');
const castle = (page, letter) => page.locator(`#map-picture .castle[data-castle="${letter}"]`);
const choice = (page, words) => page.locator('#choices button', { hasText: words });
const count = (text, part) => text.split(part).length - 1;

async function waitForCaption(page, start) {
  await waitInPage(page, (s) => document.querySelector('#map-picture figcaption').textContent.startsWith(s), start,
    `a caption starting "${start}"`);
}

// Game stopped and started again, at its least-danger answer.
async function anewAtTheLeastDanger(page) {
  await page.click('#stop');
  await ended(page, 129);
  await start(page, 'Game');
  await typeLine(page, '2');
  await typeLine(page, '1');
  await waitForCaption(page, '生命值最高的路线');
}

async function withMap(context, map) {
  const { page, problems } = await open(context);
  await page.setInputFiles('#upload', scratchFile('map.txt', map));
  await start(page, 'Game');
  return { page, problems };
}

test('the way drawn is the way walked, where two roads cost the same and lead to equal wealth', async () => {
  const context = await browser.newContext();
  const { page, problems } = await withMap(context, '4 4\nA 0\nB 5\nC 5\nP 9\n0 1 10\n0 2 10\n1 3 10\n2 3 10\n');
  await typeLine(page, '1');
  await waitForCaption(page, '勇士在城堡A');
  await typeLine(page, 'c');
  await waitForCaption(page, '勇士在城堡C');
  assert.strictEqual(await detail(page), '走过的路：A → C。');
  await typeLine(page, 'p');
  await waitForCaption(page, '胜利');
  assert.strictEqual(await detail(page), '走过的路：A → C → P。');
  const trail = await page.getAttribute('#map-picture .trail', 'points');
  const centre = (letter) => page.evaluate((l) => {
    const line = [...document.querySelectorAll('#map-picture .road')].find((road) => road.getAttribute('aria-label')
      .startsWith(`城堡${l}`))?.querySelector('line');
    return line ? `${line.getAttribute('x1')},${line.getAttribute('y1')}` : null;
  }, letter);
  assert.strictEqual(trail.split(' ')[1], await centre('C'), 'the trail goes through C');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('by taps alone on a phone: a whole game, both answers, the search played, and leaving', async () => {
  const context = await browser.newContext(phone);
  const { page, problems } = await open(context);
  await start(page, 'Game');
  await choice(page, '1.开始游戏').tap();
  for (const letter of ['D', 'H', 'K', 'M', 'N', 'P']) {
    await page.waitForSelector(`#map-picture .castle.open[data-castle="${letter}"]`);
    await castle(page, letter).tap();
  }
  await waitForCaption(page, '胜利！');
  await choice(page, '继续').tap();
  await choice(page, '2.最优路线').tap();
  await choice(page, '1.生命值最高').tap();
  await waitForCaption(page, '生命值最高的路线');
  await page.locator('#map-picture .map-steps input').fill('0');
  await page.tap('#map-picture .map-steps .play');
  await waitInPage(page, () => document.querySelector('#map-picture .map-steps output').textContent.startsWith('第 2/'),
    null, 'the search played on');
  await choice(page, '继续').tap();
  await choice(page, '2.财富值最高').tap();
  await waitForCaption(page, '财富值最高的路线');
  await choice(page, '继续').tap();
  await choice(page, '0.返回上层子菜单').tap();
  await choice(page, '0.离开游戏').tap();
  await ended(page, 0);
  assert.strictEqual(await page.isHidden('#choices'), true, 'choices left after the end');
  assert.deepStrictEqual(problems, []);
  await context.close();
});

test('on a phone the picture comes first, says it pans, and keeps the warrior and where he can go in view', async () => {
  const context = await browser.newContext(phone);
  const { page } = await open(context);
  await start(page, 'Game');
  await choice(page, '1.开始游戏').tap();
  for (const letter of ['D', 'H', 'K', 'M', 'N']) {
    await page.waitForSelector(`#map-picture .castle.open[data-castle="${letter}"]`);
    await page.waitForTimeout(100);  // the panning's frame
    const seen = await page.evaluate(() => {
      const view = document.querySelector('#map-picture .map-view').getBoundingClientRect();
      const out = [...document.querySelectorAll('#map-picture .castle.here, #map-picture .castle.open')]
        .filter((castle) => {
          const box = castle.getBoundingClientRect();
          return box.x < view.x - 1 || box.right > view.right + 1;
        }).map((castle) => castle.dataset.castle);
      return {
        out,
        pans: !document.querySelector('#map-picture .map-pan').hidden,
        first: document.getElementById('game-side').getBoundingClientRect().top < document.getElementById('terminal').getBoundingClientRect().top,
      };
    });
    assert.deepStrictEqual(seen, { out: [], pans: true, first: true }, `before ${letter}`);
    await castle(page, letter).tap();
  }
  await context.close();
});

test('a click or Enter on a castle leaves the focus where typing goes on; a double click moves once', async () => {
  const context = await browser.newContext();
  const { page } = await withMap(context, '4 3\nA 0\nB 1\nF 2\nP 3\n0 1 1\n1 2 1\n2 3 1\n');
  await typeLine(page, '1');
  await page.waitForSelector('#map-picture .castle.open[data-castle="B"]');
  await castle(page, 'B').click();
  await waitForScreen(page, '当前在城堡 B');
  await page.keyboard.type('f');
  await page.keyboard.press('Enter');
  await waitForScreen(page, '当前在城堡 F');
  const frame = await page.locator('#map-picture .map-canvas').boundingBox();
  await page.mouse.click(frame.x + 3, frame.y + 3);  // beside every castle, as a castle that just moved leaves a click
  assert.match(await page.evaluate(() => document.activeElement.className), /xterm-helper-textarea/, 'a click beside a castle');
  await page.waitForSelector('#map-picture .castle.open[data-castle="P"]');
  await castle(page, 'P').dblclick();
  await waitForCaption(page, '胜利！');
  await page.waitForTimeout(300);
  const shown = await screen(page);
  assert.strictEqual(count(shown, '不可以停下不走'), 0, 'a second move typed');
  assert.strictEqual(count(shown, '请按任意键继续'), 1);
  await choice(page, '继续').waitFor();  // the program waits for its key
  await page.keyboard.press('x');  // the pause, ended by the keyboard after a click
  await waitForScreen(page, '请选择：');
  await typeLine(page, '1');
  await page.waitForSelector('#map-picture .castle.open[data-castle="B"]');
  await castle(page, 'B').focus();
  await page.keyboard.press('Enter');
  await waitForScreen(page, '当前在城堡 B');
  assert.match(await page.evaluate(() => document.activeElement.className), /xterm-helper-textarea/);
  await context.close();
});

test('the search replayed as the program ran it: the settled, the frontier, the roads just tried, a danger lowered', async () => {
  const context = await browser.newContext();
  // From A: B at 1 and C at 5; B's road to C then lowers C to 2.
  const { page } = await withMap(context, '3 3\nA 0\nB 1\nC 2\n0 1 1\n0 2 5\n1 2 1\n');
  await typeLine(page, '2');
  await typeLine(page, '1');
  await waitForCaption(page, '生命值最高的路线');
  const steps = page.locator('#map-picture .map-steps input');
  const moment = () => page.evaluate(() => {
    const figure = document.getElementById('map-picture');
    const letters = (selector) => [...figure.querySelectorAll(selector)].map((c) => c.dataset.castle).sort();
    return {
      lit: letters('.castle.lit'),
      frontier: letters('.castle.frontier'),
      tried: [...figure.querySelectorAll('.road.tried')].map((road) => road.getAttribute('aria-label')),
      words: figure.querySelector('.map-steps output').textContent,
    };
  });
  assert.strictEqual(await steps.getAttribute('max'), '4', 'the pairs the program took, dropped ones too');
  const cases = [
    [0, [], ['A'], [], '第 0/4 步。开始：从城堡A出发，危险值 0。候选：城堡A 0。'],
    [1, ['A'], ['B', 'C'], ['城堡A 与 城堡B 之间的路，危险值 1', '城堡A 与 城堡C 之间的路，危险值 5'],
      '第 1/4 步。取出（0，城堡A）：城堡A定为 0。试过：城堡B 1（新候选）、城堡C 5（新候选）。候选：城堡B 1、城堡C 5。'],
    [2, ['A', 'B'], ['C'], ['城堡B 与 城堡C 之间的路，危险值 1'],
      '第 2/4 步。取出（1，城堡B）：城堡B定为 1。试过：城堡C 2（降低，原为 5）。候选：城堡C 2。'],
    [3, ['A', 'B', 'C'], [], [], '第 3/4 步。取出（2，城堡C）：城堡C定为 2。没有未定的邻居。候选：无。'],
    [4, ['A', 'B', 'C'], [], [], '第 4/4 步。取出（5，城堡C）：城堡C已定，丢弃。候选：无。'],
  ];
  for (const [step, lit, frontier, tried, words] of cases) {
    await steps.fill(String(step));
    assert.deepStrictEqual(await moment(), { lit, frontier, tried, words }, `step ${step}`);
  }
  await context.close();
});

test('legible on the sample map, at a desktop\'s size and a phone\'s, in every state and every step of the search', async () => {
  for (const size of [{ viewport: { width: 1280, height: 800 } }, phone]) {
    const context = await browser.newContext(size);
    const { page } = await open(context);
    const legible = async (state) => assert.deepStrictEqual(await crowding(page), [], `${size.viewport.width} px: ${state}`);
    await start(page, 'Game');
    await page.waitForSelector('#map-picture:not([hidden]) .castle');
    await legible('the map');
    await typeLine(page, '1');
    for (const letter of ['d', 'h']) {
      await page.waitForSelector(`#map-picture .castle.open[data-castle="${letter.toUpperCase()}"]`);
      await legible(`a game, before ${letter}`);
      await typeLine(page, letter);
    }
    await anewAtTheLeastDanger(page);
    const steps = page.locator('#map-picture .map-steps input');
    for (let step = 0; step <= Number(await steps.getAttribute('max')); ++step) {
      await steps.fill(String(step));
      await legible(`the search at step ${step}`);
    }
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.press('x');
    await typeLine(page, '2');
    await waitForCaption(page, '财富值最高的路线');
    await legible('the greedy walk');
    await page.click('#map-picture .map-both button');
    await waitForCaption(page, '两条路线对照');
    await legible('both routes');
    await context.close();
  }
});

test('on a desktop the picture is big enough to read, and its legend names every note and marks that differ in more than a shade', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const { page } = await open(context);
  await start(page, 'Game');
  await page.waitForSelector('#map-picture:not([hidden]) .castle');
  const sizes = await page.evaluate(() => {
    const px = (selector, property) => Math.min(...[...document.querySelectorAll(selector)]
      .map((made) => parseFloat(getComputedStyle(made)[property])));
    return { castle: px('#map-picture .castle', 'width'), letter: px('#map-picture .castle .letter', 'fontSize'),
      danger: px('#map-picture .danger', 'fontSize'), wealth: px('#map-picture .castle .wealth', 'fontSize') };
  });
  assert.ok(sizes.castle >= 36 && sizes.letter >= 16 && sizes.danger >= 12 && sizes.wealth >= 11, JSON.stringify(sizes));
  const patterns = await page.evaluate(() => {
    const pattern = (selector) => {
      const made = document.querySelector(`.map-legend ${selector}`);
      const style = getComputedStyle(made);
      // Not the colour: a mark differs by its line's pattern or width.
      return made.tagName === 'SPAN' ? `${style.borderTopStyle} ${style.borderTopWidth}` : `${style.strokeDasharray} ${style.strokeWidth}`;
    };
    return ['.road-sample.open line', '.road-sample.tree line', '.road-sample.tried line', '.trail-sample:not(.walk)',
      '.trail-sample.walk', '.swatch.here', '.swatch.open', '.swatch.frontier', '.swatch.lit', '.swatch.taken', '.swatch.route',
      '.swatch.chosen'].map(pattern);
  });
  assert.strictEqual(new Set(patterns.slice(0, 5)).size, 5, `roads and trails alike: ${patterns}`);
  assert.strictEqual(new Set(patterns.slice(5)).size, 7, `castles alike: ${patterns}`);
  // Every note a castle can bear, explained.
  const notes = await page.evaluate(() => [...document.querySelectorAll('.map-legend .legend-note')].map((note) => note.textContent));
  for (const note of ['危', '血', '候', '无路', '血尽', '比']) assert.ok(notes.some((shown) => shown.startsWith(note)), `${note} in ${notes}`);
  await context.close();
});

test('a map of 26 castles and 100 roads stays legible', async () => {
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  const roads = [];
  for (let step = 1; roads.length < 100; ++step) {
    for (let from = 0; from + step < 26 && roads.length < 100; ++from) roads.push(`${from} ${from + step} ${(from * step) % 40}`);
  }
  const map = `26 100\n${[...letters].map((letter, i) => `${letter} ${i}\n`).join('')}${roads.join('\n')}\n`;
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const { page } = await withMap(context, map);
  await page.waitForSelector('#map-picture:not([hidden]) .castle');
  assert.deepStrictEqual(await crowding(page), []);
  await context.close();
});

test('both routes side by side after either answer: the least danger to P beside the greedy walk, where its HP runs out', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'Game');
  const both = () => page.evaluate(() => {
    const part = (name) => {
      const shown = document.querySelector(`#map-picture .map-compare ${name}`);
      return { summary: shown.querySelector('p').textContent, spent: [...shown.querySelectorAll('li.spent')].map((li) => li.textContent),
        steps: shown.querySelectorAll('li').length };
    };
    const points = (selector) => document.querySelector(selector).getAttribute('points').split(' ').filter(Boolean).length;
    return { least: part('.least'), greedy: part('.greedy'), trail: points('#map-picture .trail:not(.walk)'),
      walk: points('#map-picture .trail.walk') };
  });
  const expected = {
    least: { summary: '危险值共 75，到达时剩余血量 25：A → D → H → K → M → N → P。', spent: [], steps: 7 },
    greedy: { summary: '危险值共 180，到城堡J时血量耗尽：A → C → E → G → J → O → P。',
      spent: ['城堡J：路的危险值 40，累计 130，血量 -30，血量耗尽'], steps: 7 },
    trail: 7,
    walk: 7,
  };
  for (const answer of ['1', '2']) {
    if (answer === '2') {
      await page.focus('.xterm-helper-textarea');
      await page.keyboard.press('x');
    } else {
      await typeLine(page, '2');
    }
    await typeLine(page, answer);
    await waitForCaption(page, answer === '1' ? '生命值最高的路线' : '财富值最高的路线');
    await page.click('#map-picture .map-both button');
    await waitForCaption(page, '两条路线对照');
    assert.deepStrictEqual(await both(page), expected, `after answer ${answer}`);
    await page.click('#map-picture .map-both button');  // and back
    assert.ok(!(await caption(page)).startsWith('两条路线对照'));
  }
  await context.close();
});

test('the picture\'s words are cleared when the run ends', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  await start(page, 'Game');
  await typeLine(page, '1');
  await waitForCaption(page, '勇士在城堡A');
  await page.click('#stop');
  await ended(page, 129);
  assert.ok(!(await caption(page)).includes('可去'), await caption(page));
  assert.strictEqual(await page.isHidden('#choices'), true);
  await context.close();
});

// What axe-core finds with every rule on, its experimental ones included,
// that is serious or worse.
const everyRule = Object.fromEntries(axe.getRules().map(({ ruleId }) => [ruleId, { enabled: true }]));
async function serious(page) {
  await screenReadersCaughtUp(page);
  const results = await new AxeBuilder({ page }).options({ rules: everyRule }).analyze();
  return results.violations.filter((rule) => ['serious', 'critical'].includes(rule.impact))
    .map((rule) => `${rule.id}: ${rule.nodes.map((node) => node.target.join(' ')).join(', ')}`);
}

test('every rule of the accessibility checker, experimental ones too: nothing serious in any state', async () => {
  const context = await browser.newContext();
  const { page } = await open(context);
  assert.deepStrictEqual(await serious(page), [], 'idle');
  await start(page, 'Game');
  await page.waitForSelector('#map-picture:not([hidden]) .castle');
  assert.deepStrictEqual(await serious(page), [], 'the map and the menu');
  await typeLine(page, '1');
  await page.waitForSelector('#map-picture .castle.open');
  assert.deepStrictEqual(await serious(page), [], 'a game');
  await castle(page, 'B').click();
  await waitForCaption(page, '勇士在城堡B');
  await anewAtTheLeastDanger(page);
  await page.locator('#map-picture .map-steps input').fill('4');
  assert.deepStrictEqual(await serious(page), [], 'the search, part way');
  await page.focus('.xterm-helper-textarea');
  await page.keyboard.press('x');
  await typeLine(page, '2');
  await waitForCaption(page, '财富值最高的路线');
  assert.deepStrictEqual(await serious(page), [], 'the greedy walk');
  await page.click('#map-picture .map-both button');
  assert.deepStrictEqual(await serious(page), [], 'both routes');
  await context.close();
});

test('where the browser blocks site data, both programs play and the page says nothing is kept', async () => {
  const context = await blockingChromium();
  try {
    const { page } = await open(context);
    assert.strictEqual(await page.evaluate(() => navigator.locks.query().then(() => 'locks', (e) => e.name)), 'SecurityError',
      'the setting took');
    await start(page, 'bookstore');
    await typeLine(page, '1');
    await waitForScreen(page, '请输入操作序号：');
    assert.ok(await page.isVisible('#storage'), 'the page says nothing is kept');
    await page.click('#stop');
    await ended(page, 129);
    await start(page, 'Game');
    await page.waitForSelector('#map-picture:not([hidden]) .castle');
  } finally {
    await context.close();
  }
});
