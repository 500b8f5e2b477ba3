// What an album's viewer fetches and how soon it shows a photo, on a phone: Chromium at 390x844,
// device pixel ratio 3, the network held to 1.6 Mbps down and 150 ms, the album served over
// http. Opens the album page, waits until it has loaded, taps the first thumbnail and steps
// through `count` photos in a row, each shown whole before the next step. Prints the seconds
// until the first photo shows and the bytes fetched from the tap on (the viewer's pictures and
// whatever it fetched ahead), beside the bytes of the originals shown.
//   node phone_viewer.mjs COLLECTION_FOLDER ALBUM_NAME [COUNT]
// COLLECTION_FOLDER holds ALBUM_NAME/ (the photos) and Album/ALBUM_NAME.htm.

import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [root, album, countText] = process.argv.slice(2);
if (!root || !album) {
  console.error('usage: node phone_viewer.mjs COLLECTION_FOLDER ALBUM_NAME [COUNT]');
  process.exit(2);
}
const count = Number(countText || 10);
const CHROMIUM = process.env.QUILLABY_CHROMIUM || '/usr/bin/chromium';
const TYPES = { '.htm': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.jpg': 'image/jpeg' };

const server = http.createServer((request, response) => {
  const file = path.join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (!file.startsWith(path.resolve(root)) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {
    'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
    'Content-Length': fs.statSync(file).size,
  });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({
  executablePath: CHROMIUM,
  headless: true,
  args: ['--no-sandbox', '--disable-dev-shm-usage'],
});
try {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
      'Chrome/120.0 Mobile Safari/537.36',
  });
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
  });
  const urls = new Map();
  let counting = true;
  let bytes = 0;
  const fetched = [];
  cdp.on('Network.requestWillBeSent', (event) => urls.set(event.requestId, event.request.url));
  cdp.on('Network.loadingFinished', (event) => {
    if (!counting) return;
    bytes += event.encodedDataLength;
    fetched.push(decodeURIComponent(new URL(urls.get(event.requestId)).pathname));
  });

  const started = Date.now();
  await page.goto(`${base}/Album/${encodeURIComponent(album)}.htm`, { waitUntil: 'networkidle0', timeout: 600000 });
  const pageSeconds = (Date.now() - started) / 1000;
  const pageBytes = bytes;
  bytes = 0;
  fetched.length = 0;
  counting = false;

  const links = await page.$$eval('main a[href] > img', (images) => images.map((img) => img.parentNode.href));
  const shownOriginals = links.slice(0, count).map((href) => {
    const file = path.join(root, decodeURIComponent(new URL(href).pathname));
    return fs.statSync(file).size;
  });
  const originalBytes = shownOriginals.reduce((a, b) => a + b, 0);

  const shown = () => page.waitForFunction(() => {
    const img = document.querySelector('.qlb-img:not(.qlb-video)');
    return img && img.getAttribute('src') && img.complete && img.naturalWidth > 0;
  }, { timeout: 600000, polling: 20 });

  counting = true;
  const tapped = Date.now();
  await page.tap('main a[href] > img');
  await shown();
  const firstSeconds = (Date.now() - tapped) / 1000;
  for (let i = 1; i < count; i++) {
    const before = await page.$eval('.qlb-img', (img) => img.src);
    await page.keyboard.press('ArrowRight');
    await page.waitForFunction((was) => document.querySelector('.qlb-img').src !== was, {}, before);
    await shown();
  }
  // What was fetched ahead of the last photo counts too.
  await new Promise((resolve) => setTimeout(resolve, 3000));
  counting = false;
  const sharp = await page.$$eval('main a[href] > img', (images) =>
    images.filter((img) => img.currentSrc.includes('/index/2x/')).length);

  console.log(`page: ${pageSeconds.toFixed(1)} s to load, ${links.length} thumbnails, ${sharp} of them sharp ` +
    `(${(pageBytes / 1024).toFixed(0)} KB before the tap)`);
  console.log(`first photo shown ${firstSeconds.toFixed(2)} s after the tap (at most 4)`);
  console.log(`${count} photos in a row fetched ${(bytes / 1e6).toFixed(2)} MB in ${fetched.length} files; ` +
    `their originals are ${(originalBytes / 1e6).toFixed(2)} MB: ${(bytes / originalBytes).toFixed(3)} of them ` +
    `(at most ${(1 / 6).toFixed(3)})`);
  if (process.env.VERBOSE) fetched.forEach((file) => console.log(`  ${file}`));
} finally {
  await browser.close();
  server.close();
}
