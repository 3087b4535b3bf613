// The map picture's screenshots in web/screenshots/, taken again from the
// built site at a desktop's size (1280×800) and a phone's (390×844): a game
// under way, the search stepped with its queue, the greedy walk stepped,
// both routes side by side, and the map being edited.
// Usage: SITE=build-web/site node web/take_screenshots.js
'use strict';
const path = require('path');
const { launch, close, open, start, typeLine, waitInPage } = require('./tests/page_driver');

const sizes = {
  desktop: { viewport: { width: 1280, height: 800 } },
  phone: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
};
const folder = path.join(__dirname, 'screenshots');
const steps = '#map-picture .map-steps';

async function caption(page, begins) {
  await waitInPage(page, (s) => document.querySelector('#map-picture figcaption').textContent.startsWith(s), begins, begins);
}

// Each view: what brings the page to it from Game's first menu.
const views = {
  play: async (page) => {
    await typeLine(page, '1');
    for (const letter of ['d', 'h']) {
      await caption(page, '勇士在城堡');
      await typeLine(page, letter);
    }
    await caption(page, '勇士在城堡H');
    return '#map-picture';
  },
  'best-hp': async (page) => {
    await typeLine(page, '2');
    await typeLine(page, '1');
    await caption(page, '生命值最高的路线');
    await page.locator(`${steps} input`).fill('9');
    return steps;
  },
  'best-wealth': async (page) => {
    await typeLine(page, '2');
    await typeLine(page, '2');
    await caption(page, '财富值最高的路线');
    await page.locator(`${steps} input`).fill('4');
    return steps;
  },
  both: async (page) => {
    await typeLine(page, '2');
    await typeLine(page, '1');
    await caption(page, '生命值最高的路线');
    await page.click('#map-picture .map-both button');
    return '#map-picture';
  },
  edit: async (page) => {
    await page.click('#map-picture .map-edit-open button');
    await page.click('#map-picture .map-editor .add-castle');
    await waitInPage(page, () => /载入程序接受/.test(document.querySelector('#map-picture .map-edit-said').textContent), null, 'checked');
    return '#map-picture';
  },
};

(async () => {
  const browser = await launch();
  for (const [size, options] of Object.entries(sizes)) {
    for (const [name, reach] of Object.entries(views)) {
      const context = await browser.newContext(options);
      const { page } = await open(context);
      await page.setViewportSize(options.viewport);
      await start(page, 'Game');
      await page.waitForSelector('#map-picture:not([hidden]) .castle');
      const shown = await reach(page);
      await waitInPage(page, () => document.getElementById('map-picture').dataset.settled === 'true', null, 'settled');
      await page.locator(shown).first().scrollIntoViewIfNeeded();
      await page.evaluate((selector) => document.querySelector(selector).scrollIntoView({ block: 'start' }), shown);
      await page.screenshot({ path: path.join(folder, `map-${name}-${size}.png`) });
      await context.close();
    }
  }
  await close();
})();
