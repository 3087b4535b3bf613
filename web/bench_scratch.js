const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('./static_server');
const src = require('fs').readFileSync('/work/main/bench/web_figures.js', 'utf8');
eval(src.slice(src.indexOf('async function mapDrawn'), src.indexOf('serve(site)')));
(async () => {
  const server = await serve('/work/main/build-web/site');
  const address = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'] });
  const runs = [];
  for (let i = 0; i < 4; ++i) runs.push(await mapDrawn(browser, address, process.argv[2] || null));
  console.log(runs.map((r) => Math.round(r.drawn)).join(' '));
  await browser.close(); server.close();
})();
