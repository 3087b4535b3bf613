// Drives the web edition's page in a real browser for the page's tests:
// Chromium (headless, through playwright-core) or Firefox ESR (headless,
// through puppeteer-core over WebDriver BiDi); the site served, the screen
// read, lines typed as a keyboard or an input method types them. The
// helpers below work with a page of either driver.
// Environment: SITE (the built site/ folder), CHROMIUM and FIREFOX (the
// browsers, else Debian's).
'use strict';
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const puppeteer = require('puppeteer-core');
const { serve } = require('../static_server');

const site = process.env.SITE;
let server;
let browser;
let address;
let engine;

async function serveSite() {
  server = await serve(path.resolve(site));
  address = `http://127.0.0.1:${server.address().port}/`;
}

const chromiumOptions = {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'],
};

// The site served and Chromium started, for one test file: its browser.
async function launch() {
  await serveSite();
  engine = 'chromium';
  browser = await chromium.launch(chromiumOptions);
  return browser;
}

// A Chromium of its own whose profile blocks all site data, as a person sets
// it: its one context, to open pages in and to close.
async function blockingChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'blocking-'));
  fs.mkdirSync(path.join(profile, 'Default'));
  fs.writeFileSync(path.join(profile, 'Default', 'Preferences'),
    JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  return chromium.launchPersistentContext(profile, chromiumOptions);
}

// The same with Firefox ESR: its browser, with puppeteer-core's API.
async function launchFirefox() {
  await serveSite();
  engine = 'firefox';
  browser = await puppeteer.launch({
    browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
  });
  return browser;
}

async function close() {
  await browser.close();
  server.close();
}

const pause = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

// Until check(arg) holds in the page, or the time is up.
async function waitInPage(page, check, arg, what, timeout = 15000) {
  const deadline = Date.now() + timeout;
  while (!(await page.evaluate(check, arg))) {
    if (Date.now() > deadline) assert.fail(`the page never showed ${what}`);
    await pause(50);
  }
}

// The terminal's screen, line by line, as its buffer holds it.
async function screen(page) {
  return page.evaluate(() => {
    const buffer = window.moxiangTerminal.buffer.active;
    const lines = [];
    for (let y = 0; y < buffer.length; ++y) lines.push(buffer.getLine(y).translateToString(true));
    return lines.join('\n');
  });
}

async function waitForScreen(page, text, timeout = 15000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const shown = await screen(page);
    if (shown.includes(text)) return shown;
    if (Date.now() > deadline) assert.fail(`the screen never showed "${text}":\n${shown}`);
    await pause(50);
  }
}

// Until the terminal's copy of its screen for screen readers has caught up
// with the screen (xterm.js brings it up to date a while after drawing).
async function screenReadersCaughtUp(page) {
  await waitInPage(page, () => {
    const term = window.moxiangTerminal;
    if (!term) return true;
    const buffer = term.buffer.active;
    return [...document.querySelectorAll('.xterm-accessibility-tree > div')].every((row, y) =>
      row.textContent.trim() === buffer.getLine(buffer.viewportY + y).translateToString(true).trim());
  }, null, 'the screen readers\' copy of the screen');
}

// Chinese arrives as an input method composes it: the composition, taken
// in by the page before the person picks it (the terminal notes where it
// ends in a task of its own, and a pick that outruns that gives no text),
// then its text.
async function compose(page, text) {
  const client = await page.context().newCDPSession(page);
  await client.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  await page.evaluate(() => new Promise((resolve) => { setTimeout(resolve, 0); }));
  await client.send('Input.insertText', { text });
  await client.detach();
}

// A line typed and Enter; Chinese as an input method gives it, where the
// driver can (Chromium's own protocol), else as text without keys.
async function typeLine(page, text) {
  await page.bringToFront();
  await page.focus('.xterm-helper-textarea');  // a download's link may have taken it
  if (/^[\x20-\x7e]*$/.test(text) || engine !== 'chromium') await page.keyboard.type(text);
  else await compose(page, text);
  await page.keyboard.press('Enter');
}

async function open(context, at = address) {
  const viewport = { width: 1400, height: 900 };
  const page = await context.newPage(engine === 'chromium' ? { viewport } : undefined);
  if (engine !== 'chromium') await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(at);
  return { page, problems };
}

// Started, running, and at its first prompt: the screen is the new program's.
const firstPrompt = { bookstore: '请选择要登录的账户：', Game: '请选择：' };
async function start(page, name) {
  await page.click(`#start-${name}`);
  await waitInPage(page, (n) => document.getElementById('status').textContent.includes(`${n} 运行中`), name,
    `${name} running`);
  await waitForScreen(page, firstPrompt[name]);
}

async function ended(page, status) {
  await waitInPage(page, (s) => document.getElementById('status').textContent.includes(`退出状态 ${s}`), status,
    `the end with status ${status}`);
}

async function download(page, name) {
  const [file] = await Promise.all([page.waitForEvent('download'), page.click(`#files a[download="${name}"]`)]);
  return fs.readFileSync(await file.path());
}

// A file of the name given, with bytes, in a folder of its own.
function scratchFile(name, bytes) {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'load-')), name);
  fs.writeFileSync(file, bytes);
  return file;
}

// What makes the picture hard to read, as the screen shows it now: a word
// over another or over a castle, a word cut off at the picture's edge, a
// road through a castle that is not one of its ends.
async function crowding(page) {
  await waitInPage(page, () => document.getElementById('map-picture').dataset.settled === 'true', null, 'the picture settled');
  return page.evaluate(() => {
    const figure = document.getElementById('map-picture');
    const frame = figure.querySelector('.map-canvas').getBoundingClientRect();
    const castles = [...figure.querySelectorAll('.castle')].map((castle) => {
      const box = castle.getBoundingClientRect();
      return { name: castle.dataset.castle, x: box.x + box.width / 2, y: box.y + box.height / 2, r: box.width / 2 };
    });
    const words = [...figure.querySelectorAll('.map-marks > .danger, .map-marks > .note')]
      .map((word) => ({ text: word.textContent || word.dataset.danger, box: word.getBoundingClientRect() }))
      .filter((word) => word.box.width > 0);
    const problems = [];
    const overlap = (a, b) => a.x < b.right - 1 && b.x < a.right - 1 && a.y < b.bottom - 1 && b.y < a.bottom - 1;
    const onCastle = (box, c) => Math.hypot(c.x - Math.max(box.x, Math.min(c.x, box.right)),
      c.y - Math.max(box.y, Math.min(c.y, box.bottom))) < c.r - 1;
    words.forEach((word, i) => {
      for (const other of words.slice(i + 1)) if (overlap(word.box, other.box)) problems.push(`"${word.text}" over "${other.text}"`);
      for (const c of castles) if (onCastle(word.box, c)) problems.push(`"${word.text}" over castle ${c.name}`);
      const { box } = word;
      if (box.x < frame.x - 1 || box.y < frame.y - 1 || box.right > frame.right + 1 || box.bottom > frame.bottom + 1) {
        problems.push(`"${word.text}" cut off`);
      }
    });
    const at = new Map(castles.map((c) => [c.name, c]));
    for (const road of figure.querySelectorAll('.road')) {
      const [, from, to] = /^城堡(.) 与 城堡(.) /u.exec(road.getAttribute('aria-label'));
      const a = at.get(from);
      const b = at.get(to);
      if (a === b) continue;
      for (const c of castles) {
        if (c === a || c === b) continue;
        const dx = b.x - a.x;
        const dy = b.y - a.y;
        const t = Math.max(0, Math.min(1, ((c.x - a.x) * dx + (c.y - a.y) * dy) / (dx * dx + dy * dy)));
        if (Math.hypot(c.x - (a.x + t * dx), c.y - (a.y + t * dy)) < c.r) problems.push(`${from}–${to} through castle ${c.name}`);
      }
    }
    return problems;
  });
}


module.exports = {
  site, launch, launchFirefox, blockingChromium, close, address: () => address, screen, waitForScreen, waitInPage, screenReadersCaughtUp,
  compose, typeLine, open, start, ended, download, scratchFile, crowding,
};
