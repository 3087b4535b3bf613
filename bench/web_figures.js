// The web edition's figures, a benchmark (it prints, it does not judge):
// - each program's .js and .wasm as a server sends them gzip-compressed;
// - from navigation to the page being usable (its buttons work) and to the
//   bookstore's first prompt (its button pressed then, from within the
//   page), the median of five loads, on this machine and with the CPU
//   slowed four times (about a phone's);
// - a prompt's round trip in the Game (a key sent, the next prompt shown),
//   the median of fifty, with the sample map and with a 16 MB one;
// - Game's map picture: its code gzip-compressed (every module it imports),
//   and from the map's last line to the frame that shows the picture, with
//   the sample map and with the largest the loader takes (every castle it
//   can name, every road between them), the median of five, and the
//   longest the page went without answering meanwhile (a task asks every
//   10 ms);
// - the longest task while a map of 26 castles and 100 roads is drawn, its
//   search replayed step by step both ways, and the map edited (a castle
//   added, a wealth changed), the median of five.
// Each median is given with the least and the most of its runs.
// Usage: node bench/web_figures.js <the web build's site folder>
// (playwright-core from web/: NODE_PATH=web/node_modules).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serve } = require('../web/static_server');

const site = path.resolve(process.argv[2]);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => `${median(values).toFixed(0)} ms (${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)})`;

for (const name of ['bookstore', 'Game']) {
  const bytes = Buffer.concat([fs.readFileSync(path.join(site, `${name}.js`)), fs.readFileSync(path.join(site, `${name}.wasm`))]);
  console.log(`${name}: ${(zlib.gzipSync(bytes, { level: 9 }).length / 1024).toFixed(0)} KiB gzip-compressed (.js and .wasm)`);
}

// Whether the terminal's cursor is on a fresh prompt: its line is the prompt alone.
function atPrompt(prompt) {
  if (!window.moxiangTerminal) return false;
  const buffer = window.moxiangTerminal.buffer.active;
  return buffer.getLine(buffer.baseY + buffer.cursorY).translateToString(true) === prompt;
}

const firstPrompts = { bookstore: '请选择要登录的账户：', Game: '请选择：' };

async function firstPrompt(browser, address, slowdown, name) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  const client = await context.newCDPSession(page);
  await client.send('Emulation.setCPUThrottlingRate', { rate: slowdown });
  await page.goto(address, { waitUntil: 'commit' });
  await page.waitForFunction(() => performance.getEntriesByName('usable').length > 0, null, { polling: 5 });
  const usable = await page.evaluate(() => performance.getEntriesByName('usable')[0].startTime);
  // Pressed from within the page: the driver's own checks before a click are no part of the page.
  await page.evaluate((program) => document.getElementById(`start-${program}`).click(), name);
  await page.waitForFunction(atPrompt, firstPrompts[name], { polling: 5 });
  const prompt = await page.evaluate(() => performance.now());
  await context.close();
  return { usable, prompt };
}

async function roundTrips(browser, address, map) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(address);
  if (map) await page.setInputFiles('#upload', map);
  await page.click('#start-Game');
  await page.waitForFunction(atPrompt, '请选择：', { polling: 5, timeout: 60000 });
  const times = await page.evaluate(async (check) => {
    const ready = new Function(`return (${check})('请选择：')`);
    const term = window.moxiangTerminal;
    const measured = [];
    for (let trip = 0; trip < 50; ++trip) {
      const start = performance.now();
      term.input('9\r');
      await new Promise((resolve) => {
        const watch = term.onWriteParsed(() => {
          if (!ready()) return;
          watch.dispose();
          resolve();
        });
      });
      measured.push(performance.now() - start);
    }
    return measured;
  }, atPrompt.toString());
  await context.close();
  return median(times);
}

// The picture's own code: what Game loads beside the terminal, read off
// the imports from map_picture.js on (d3's through the page's import map).
function imported(file, found = new Set()) {
  if (found.has(file)) return found;
  found.add(file);
  const text = fs.readFileSync(path.join(site, file), 'utf8');
  for (const [, name] of text.matchAll(/from\s*['"]([^'"]+)['"]/g)) {
    imported(name.startsWith('./') ? name.slice(2) : `d3/${name}.js`, found);
  }
  return found;
}
const shared = new Set(['program.js', 'scripts.js', 'statuses.js']);  // the page's own, loaded for both programs
const pictureCode = [...imported('map_picture.js')].filter((file) => !shared.has(file)).map((file) => fs.readFileSync(path.join(site, file)));
console.log(`Game's map picture: ${(zlib.gzipSync(Buffer.concat(pictureCode), { level: 9 }).length / 1024).toFixed(1)} ` +
  'KiB gzip-compressed');

// The largest map the loader takes: 100 castles, as many of them as one
// printable character can name, and a road between every two.
function largestMap() {
  const letters = [...Array(94)].map((_, i) => String.fromCharCode(0x21 + i));
  const roads = [];
  for (let a = 0; a < letters.length; ++a) for (let b = a + 1; b < letters.length; ++b) roads.push(`${a} ${b} ${(a * b) % 50}`);
  return `${letters.length} ${roads.length}\n${letters.map((l, i) => `${l} ${i}`).join('\n')}\n${roads.join('\n')}\n`;
}

async function mapDrawn(browser, address, map) {
  const context = await browser.newContext({ serviceWorkers: 'block' });
  const page = await context.newPage();
  await page.goto(address);
  if (map) await page.setInputFiles('#upload', map);
  // The times the page did not answer, from a task that asks every 10 ms.
  await page.evaluate(() => {
    window.waits = [];
    let last = performance.now();
    setInterval(() => {
      const now = performance.now();
      window.waits.push({ end: now, length: now - last - 10 });
      last = now;
    }, 10);
  });
  await page.click('#start-Game');
  await page.waitForFunction(() => performance.getEntriesByName('map drawn').length > 0, null, { timeout: 60000 });
  await page.waitForTimeout(100);
  const figures = await page.evaluate(() => {
    const drawn = performance.getEntriesByName('map drawn')[0];
    const meanwhile = window.waits.filter((wait) => wait.end > drawn.startTime && wait.end - wait.length < drawn.startTime + drawn.duration);
    return { drawn: drawn.duration, longestWait: Math.max(0, ...meanwhile.map((wait) => wait.length)) };
  });
  await context.close();
  return figures;
}

// 26 castles and 100 roads: every castle joined to the next ones, as far
// as it takes.
function crowdedMap() {
  const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ';
  const roads = [];
  for (let step = 1; roads.length < 100; ++step) {
    for (let from = 0; from + step < 26 && roads.length < 100; ++from) roads.push(`${from} ${from + step} ${(from * step) % 40}`);
  }
  return `26 100\n${[...letters].map((letter, i) => `${letter} ${i}`).join('\n')}\n${roads.join('\n')}\n`;
}

// The longest task the browser saw while the map was drawn, while its
// search was stepped through to its start and back to its end, and while
// it was edited.
async function longestTasks(browser, address, map) {
  const context = await browser.newContext({ serviceWorkers: 'block', viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await page.goto(address);
  await page.setInputFiles('#upload', map);
  await page.evaluate(() => {
    window.tasks = [];
    new PerformanceObserver((list) => window.tasks.push(...list.getEntries().map((task) => task.duration)))
      .observe({ type: 'longtask' });
  });
  const longest = async () => {
    await page.waitForTimeout(200);
    return page.evaluate(() => Math.max(0, ...window.tasks.splice(0)));
  };
  await page.click('#start-Game');
  await page.waitForFunction(() => document.getElementById('map-picture').dataset.settled === 'true', null, { timeout: 60000 });
  const drawn = await longest();
  for (const key of ['2', '1']) {
    await page.focus('.xterm-helper-textarea');
    await page.keyboard.type(key);
    await page.keyboard.press('Enter');
  }
  await page.waitForSelector('#map-picture .map-steps:not([hidden])');
  await longest();
  const steps = Number(await page.getAttribute('#map-picture .map-steps input', 'max'));
  for (let i = 0; i < steps; ++i) await page.click('#map-picture .map-steps .back');
  for (let i = 0; i < steps; ++i) await page.click('#map-picture .map-steps .on');
  const replayed = await longest();
  await page.click('#map-picture .map-edit-open button');
  await page.click('#map-picture .map-editor .add-castle');
  await page.fill('#map-picture .map-editor .wealth', '12');
  const edited = await longest();
  await context.close();
  return { drawn, replayed, edited };
}

serve(site).then(async (server) => {
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
  for (const slowdown of [1, 4]) {
    for (const name of ['bookstore', 'Game']) {
      const loads = [];
      for (let run = 0; run < 5; ++run) loads.push(await firstPrompt(browser, address, slowdown, name));
      const label = slowdown === 1 ? 'this machine' : `the CPU ${slowdown}x slower`;
      console.log(`${label}: page usable ${spread(loads.map((l) => l.usable))}, ` +
        `${name}'s first prompt ${spread(loads.map((l) => l.prompt))} (median of 5)`);
    }
  }
  const sample = fs.readFileSync(path.join(site, 'samples', 'map.txt'), 'latin1');
  const big = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'figures-')), 'map.txt');
  fs.writeFileSync(big, sample + ' '.repeat(16 * 1024 * 1024 - 1 - sample.length) + '\n', 'latin1');
  const small = await roundTrips(browser, address, null);
  const large = await roundTrips(browser, address, big);
  console.log(`a prompt's round trip in the Game: ${small.toFixed(1)} ms with the sample map, ` +
    `${large.toFixed(1)} ms with a 16 MB map (median of 50)`);
  const largest = path.join(path.dirname(big), 'largest', 'map.txt');
  fs.mkdirSync(path.dirname(largest));
  fs.writeFileSync(largest, largestMap());
  for (const [label, map] of [['the sample map', null], ['the largest map', largest]]) {
    const runs = [];
    for (let run = 0; run < 5; ++run) runs.push(await mapDrawn(browser, address, map));
    console.log(`Game's map picture, ${label}: drawn ${spread(runs.map((r) => r.drawn))} after its last ` +
      `line, meanwhile the page without answering for ${spread(runs.map((r) => r.longestWait))} at most (median of 5)`);
  }
  const crowded = path.join(path.dirname(big), 'crowded', 'map.txt');
  fs.mkdirSync(path.dirname(crowded));
  fs.writeFileSync(crowded, crowdedMap());
  const tasks = [];
  for (let run = 0; run < 5; ++run) tasks.push(await longestTasks(browser, address, crowded));
  // The browser reports only the tasks over 50 ms.
  for (const part of ['drawn', 'replayed', 'edited']) {
    const long = tasks.map((t) => t[part]).filter((length) => length > 0);
    console.log(`26 castles and 100 roads, ${part}: a task over 50 ms in ${long.length} of 5 runs` +
      `${long.length ? `, the longest ${Math.max(...long).toFixed(0)} ms` : ''}`);
  }
  await browser.close();
  server.close();
});
