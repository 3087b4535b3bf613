process.env.SITE ||= '/work/main/build-web/site';
const d = require('./tests/page_driver');
(async () => {
  const browser = await d.launch();
  const c2 = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const p2 = await c2.newPage();
  p2.on('pageerror', (e) => console.log('err', e.message));
  await p2.goto(d.address());
  await d.start(p2, 'Game');
  await p2.waitForTimeout(800);
  await p2.locator('#map-picture').screenshot({ path: '/tmp/scratch/desk.png' });
  await browser.close(); process.exit(0);
})();
