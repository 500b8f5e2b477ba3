// An album page at phone width with the viewer open on its first photo, as a PNG.
//   node scripts/readme_phone.mjs PAGE OUT.png
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('../tests/browser/package.json', import.meta.url));
const { chromium } = require('playwright-core');
const [page, out] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: process.env.QUILLABY_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update'],
});
const tab = await browser.newPage({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
await tab.goto(pathToFileURL(page).href);
await tab.locator('main a[href]:has(img)').first().click();
await tab.waitForTimeout(1500);
await tab.screenshot({ path: out });
await browser.close();
