// Drives the web edition's page in a real browser (Chromium, headless,
// through playwright-core) for the page's tests: the site served, the
// screen read, lines typed as a keyboard or an input method types them.
// Environment: SITE (the built site/ folder), CHROMIUM (the browser, else
// Debian's).
'use strict';
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('../static_server');

const site = process.env.SITE;
let server;
let browser;
let address;

// The site served and Chromium started, for one test file: its browser.
async function launch() {
  server = await serve(path.resolve(site));
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  return browser;
}

async function close() {
  await browser.close();
  server.close();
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
    await page.waitForTimeout(50);
  }
}

// Chinese arrives as an input method composes it: the composition, then its text.
async function compose(page, text) {
  const client = await page.context().newCDPSession(page);
  await client.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  await client.send('Input.insertText', { text });
  await client.detach();
}

async function typeLine(page, text) {
  await page.bringToFront();
  await page.focus('.xterm-helper-textarea');  // a download's link may have taken it
  if (/^[\x20-\x7e]*$/.test(text)) await page.keyboard.type(text);
  else await compose(page, text);
  await page.keyboard.press('Enter');
}

async function open(context, at = address) {
  const page = await context.newPage({ viewport: { width: 1400, height: 900 } });
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(at);
  return { page, problems };
}

// Started, running, and at its first prompt: the screen is the new program's.
const firstPrompt = { bookstore: '请选择要登录的账户：', Game: '请选择：' };
async function start(page, name) {
  await page.click(`#start-${name}`);
  await page.waitForFunction((n) => document.getElementById('status').textContent.includes(`${n} 运行中`), name,
    { timeout: 15000 });
  await waitForScreen(page, firstPrompt[name]);
}

async function ended(page, status) {
  await page.waitForFunction((s) => document.getElementById('status').textContent.includes(`退出状态 ${s}`),
    status, { timeout: 15000 });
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

module.exports = {
  site, launch, close, address: () => address, screen, waitForScreen, compose, typeLine, open, start, ended, download,
  scratchFile,
};
