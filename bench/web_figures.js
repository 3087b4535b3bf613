// The web edition's figures: each program's .js and .wasm as a server sends
// them gzip-compressed, and the time from the page's load to the bookstore's
// first prompt in Chromium (the start button pressed as soon as it can be),
// the median of five loads. A benchmark, not a test: it prints, it does not
// judge. Usage: node bench/web_figures.js <the web build's site folder>
// (playwright-core from web/: NODE_PATH=web/node_modules).
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serve } = require('../web/static_server');

const site = path.resolve(process.argv[2]);
for (const name of ['bookstore', 'Game']) {
  const bytes = Buffer.concat([fs.readFileSync(path.join(site, `${name}.js`)), fs.readFileSync(path.join(site, `${name}.wasm`))]);
  console.log(`${name}: ${(zlib.gzipSync(bytes, { level: 9 }).length / 1024).toFixed(0)} KiB gzip-compressed (.js and .wasm)`);
}

serve(site).then(async (server) => {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
  });
  const times = [];
  for (let run = 0; run < 5; ++run) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}/`, { waitUntil: 'load' });
    await page.click('#start-bookstore');
    await page.waitForFunction(() => {
      const buffer = window.moxiangTerminal.buffer.active;
      for (let y = 0; y < buffer.length; ++y) if (buffer.getLine(y).translateToString(true).includes('请选择要登录的账户')) return true;
      return false;
    }, null, { polling: 5 });
    times.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`page load to the bookstore's first prompt: ${times[2].toFixed(0)} ms (median of 5)`);
  await browser.close();
  server.close();
});
