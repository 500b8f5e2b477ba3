// Builds a small collection with awkward file names, lets quillaby-cli write its albums in every
// installed style, and opens the pages in headless Chromium: every picture loads, every link
// leads to a file, nothing lands on the console, no file name runs as script, the layout fits a
// phone, and the photo viewer opens, steps and closes from the keyboard; a large photo's web copy
// is what the viewer shows, its original one tap away; screens of device pixel ratio 2 get the
// sharp thumbnails, screens of ratio 1 nothing more; the index page holds still while it loads and
// no text is under 12 pixels on a phone. Screenshots of every style at desktop and phone widths go
// to the screenshot folder.
//
//   node check_albums.mjs QUILLABY_CLI SCREENSHOT_FOLDER

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [cli, screenshotFolder] = process.argv.slice(2);
if (!cli || !screenshotFolder) {
  console.error('usage: node check_albums.mjs QUILLABY_CLI SCREENSHOT_FOLDER');
  process.exit(2);
}
const applicationFolder = path.dirname(path.resolve(cli));
const CHROMIUM = process.env.QUILLABY_CHROMIUM || '/usr/bin/chromium';

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
  return condition;
}

// ---------------------------------------------------------------------------------------------
// The sample collection.

// A photo of the given size with a few shapes, so screenshots show real pictures.
function makePicture(file, width, height, hue, label) {
  execFileSync('convert', [
    '-size', `${width}x${height}`, `gradient:hsl(${hue},60%,62%)-hsl(${(hue + 50) % 360},55%,30%)`,
    '-fill', 'rgba(255,255,255,0.35)', '-draw', `circle ${width * 0.7},${height * 0.3} ${width * 0.7},${height * 0.12}`,
    '-fill', 'rgba(0,0,0,0.25)', '-draw', `polygon 0,${height} ${width * 0.35},${height * 0.45} ${width * 0.7},${height}`,
    '-fill', 'white', '-font', 'Liberation-Sans-Bold', '-pointsize', String(Math.round(height / 9)),
    '-gravity', 'south', '-annotate', '+0+12', label,
    file,
  ]);
}

const ALBUMS = [
  {
    folder: 'Trip & Friends Été',
    title: 'Summer trip with friends',
    description: 'Four days by the sea.<br>Sun, sand and far too much ice cream.',
    photos: [
      ['beach day.jpg', 900, 600, 200, 'beach'],
      ['fish & chips.jpg', 800, 600, 30, 'fish'],
      ['room #5.jpg', 600, 800, 280, 'room'],
      ['100% fun.jpg', 1000, 560, 120, 'fun'],
      ['say "cheese".jpg', 640, 480, 330, 'cheese'],
      ["Bob's dog.jpg", 700, 700, 60, 'dog'],
      ['a<b.jpg', 640, 480, 170, 'a<b'],
      ['Ærøskøbing café.jpg', 800, 533, 10, 'café'],
      ['<img src=x onerror=window.__quillabyInjected=1>.jpg', 640, 480, 240, 'trap'],
      ['animation.gif', 400, 300, 90, 'gif'],
      ['old scan.bmp', 480, 360, 150, 'bmp'],
      // Larger than the viewer needs: it gets a web copy.
      ['zz panorama.jpg', 2400, 1200, 260, 'panorama'],
    ],
    movies: ['clip.avi', 'holiday film.mpg'],
  },
  {
    folder: '20240615 Zoo #2',
    title: 'A day at the zoo',
    description: '',
    photos: [
      ['giraffe.jpg', 600, 900, 45, 'giraffe'],
      ['penguins.jpg', 900, 600, 210, 'penguins'],
      ['lion.jpg', 800, 600, 25, 'lion'],
    ],
    movies: [],
  },
];

function buildCollection(root, styleName) {
  for (const album of ALBUMS) {
    const folder = path.join(root, album.folder);
    fs.mkdirSync(folder, { recursive: true });
    for (const [name, w, h, hue, label] of album.photos) makePicture(path.join(folder, name), w, h, hue, label);
    for (const name of album.movies) fs.writeFileSync(path.join(folder, name), 'RIFF\0\0\0\0AVI not really a movie');
    // Title, description, index-image source (first photo), style.
    fs.writeFileSync(path.join(folder, 'info.txt'),
      [album.title, album.description, album.photos[0][0], ''].join('\r\n') + '\r\n');
  }
  // The index page of the collection uses the style under test too.
  fs.writeFileSync(path.join(root, 'info.txt'),
    ['Photo albums', 'Everything we kept from this year.', '',
      path.join(applicationFolder, 'HTML', `${styleName}.htm`)].join('\r\n') + '\r\n');
}

function installedStyles() {
  return fs.readdirSync(path.join(applicationFolder, 'HTML'))
    .filter((name) => name.toLowerCase().endsWith('.htm'))
    .map((name) => name.slice(0, -4))
    .sort();
}

// ---------------------------------------------------------------------------------------------
// Page checks.

// Collects what goes wrong on a page; report(label) files it under the page just checked.
function watch(page) {
  let problems = [];
  page.on('console', (msg) => { if (msg.type() === 'error') problems.push(`console error: ${msg.text()}`); });
  page.on('pageerror', (error) => problems.push(`script error: ${error.message}`));
  // A preload still in flight when the test moves on to the next page is aborted, not failed.
  page.on('requestfailed', (request) => {
    const reason = request.failure() ? request.failure().errorText : '';
    if (reason !== 'net::ERR_ABORTED') problems.push(`request failed (${reason}): ${request.url()}`);
  });
  page.on('dialog', (dialog) => { problems.push(`dialog opened: ${dialog.message()}`); dialog.dismiss(); });
  return (label) => {
    problems.forEach((p) => check(false, `${label}: ${p}`));
    problems = [];
  };
}

async function checkPictures(page, label) {
  // The viewer's own picture is empty while it is closed.
  const broken = await page.$$eval('img:not(.qlb-img)', (imgs) => imgs
    .filter((img) => !(img.complete && img.naturalWidth > 0))
    .map((img) => img.getAttribute('src')));
  check(broken.length === 0, `${label}: pictures that do not load: ${broken.join(', ')}`);
}

// Every link of the page leads to an existing file; returns the decoded target paths.
async function checkLinks(page, label) {
  const hrefs = await page.$$eval('a[href]', (links) => links.map((a) => a.href));
  const targets = [];
  for (const href of hrefs) {
    const url = new URL(href);
    if (url.protocol !== 'file:') { check(false, `${label}: link leaves the album: ${href}`); continue; }
    check(url.hash === '' && url.search === '', `${label}: link with a fragment or query: ${href}`);
    const target = fileURLToPath(url);
    check(fs.existsSync(target), `${label}: link to a missing file: ${href}`);
    targets.push(target);
  }
  return targets;
}

async function checkFitsPhone(page, label) {
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  check(overflow <= 0, `${label}: wider than a phone screen by ${overflow} pixels`);
}

// Does a click on this link stay on the page (taken by the viewer) or navigate? The window
// listener runs after the link's own and cancels navigation either way.
async function clickIsTaken(page, selector) {
  return page.$eval(selector, (link) => {
    let taken = null;
    const spy = (event) => { taken = event.defaultPrevented; event.preventDefault(); };
    window.addEventListener('click', spy);
    link.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
    window.removeEventListener('click', spy);
    return taken;
  });
}

async function viewerState(page) {
  return page.evaluate(() => {
    const overlay = document.querySelector('.qlb');
    const img = overlay && overlay.querySelector('.qlb-img');
    return {
      open: !!overlay && !overlay.hidden && getComputedStyle(overlay).display !== 'none',
      src: img ? img.src : null,
    };
  });
}

// Waits until the viewer's picture has loaded or failed, however long that takes.
async function waitForViewerPicture(page) {
  await page.waitForFunction(() => {
    const img = document.querySelector('.qlb img.qlb-img');
    return img && img.complete;
  }, null, { timeout: 0 });
}

async function checkViewer(page, label, shot) {
  const photoLinks = await page.$$eval('main a[href]', (links) => links
    .filter((a) => a.querySelector('img') && /\.(jpe?g|gif|bmp)$/i.test(a.pathname))
    .map((a) => a.href));
  if (!check(photoLinks.length >= 3, `${label}: too few photo links to step through`)) return;

  await page.locator('main a[href]').first().click();
  let state = await viewerState(page);
  if (!check(state.open, `${label}: clicking a thumbnail does not open the viewer`)) return;
  check(state.src === photoLinks[0], `${label}: viewer shows ${state.src}, not ${photoLinks[0]}`);
  await waitForViewerPicture(page);
  const loaded = await page.$eval('.qlb img.qlb-img', (img) => img.naturalWidth > 0);
  check(loaded, `${label}: the viewer's photo does not load`);
  if (shot) await page.screenshot({ path: shot });

  await page.keyboard.press('ArrowRight');
  state = await viewerState(page);
  check(state.src === photoLinks[1], `${label}: ArrowRight shows ${state.src}, not ${photoLinks[1]}`);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowLeft');
  state = await viewerState(page);
  check(state.src === photoLinks[1], `${label}: ArrowLeft shows ${state.src}, not ${photoLinks[1]}`);
  await page.keyboard.press('Escape');
  state = await viewerState(page);
  check(!state.open, `${label}: Escape does not close the viewer`);
  const focusBack = await page.evaluate(() => document.activeElement && document.activeElement.tagName);
  check(focusBack === 'A', `${label}: focus does not return to the thumbnail after closing`);

  const movie = await page.$('main a[href$=".avi" i], main a[href$=".mpg" i]');
  if (check(movie !== null, `${label}: no movie link`)) {
    const taken = await clickIsTaken(page, 'main a[href$=".avi" i], main a[href$=".mpg" i]');
    check(taken === false, `${label}: a movie link does not open the movie`);
  }
}

function expectedTargets(root, album) {
  return [...album.photos.map((p) => p[0]), ...album.movies].map((name) => path.join(root, album.folder, name));
}

async function checkStyle(context, styleName) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quillaby-browser-'));
  const slug = styleName.replace(/[^A-Za-z0-9]+/g, '').toLowerCase() || 'style';
  try {
    buildCollection(root, styleName);
    try {
      execFileSync(cli, ['--quiet', '--style', styleName, '--file-names', 'on', '--auto-thumbnails', 'on',
        '--auto-index', 'on', '--photos-per-row', '4', '--albums-per-row', '3',
        'album', ...ALBUMS.map((a) => path.join(root, a.folder))], { stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
      // A failed picture makes the CLI exit 1 but the pages are still written; the page checks
      // below then show what is missing.
      check(false, `${styleName}: quillaby-cli failed: ${String(error.stderr || error.message).trim()}`);
    }

    const albumFolder = path.join(root, 'Album');
    const albumPage = path.join(albumFolder, `${ALBUMS[0].folder}.htm`);
    const indexPage = path.join(albumFolder, 'index.htm');
    if (!check(fs.existsSync(albumPage), `${styleName}: album page not written`)) return;
    if (!check(fs.existsSync(indexPage), `${styleName}: album index page not written`)) return;

    const views = [
      { name: 'desktop', width: 1280, height: 860 },
      { name: 'phone', width: 390, height: 844 },
    ];
    for (const view of views) {
      const page = await context.newPage();
      await page.setViewportSize({ width: view.width, height: view.height });

      const report = watch(page);
      let label = `${styleName} album page (${view.name})`;
      await page.goto(pathToFileURL(albumPage).href, { waitUntil: 'load' });
      await checkPictures(page, label);
      const targets = await checkLinks(page, label);
      for (const file of expectedTargets(root, ALBUMS[0]))
        check(targets.includes(file), `${label}: no link to ${path.basename(file)}`);
      check(targets.includes(indexPage), `${label}: no link back to the album index page`);
      check(await page.isVisible('a[href="index.htm"]'), `${label}: the link back to the index is not shown`);
      check(await page.evaluate(() => window.__quillabyInjected === undefined),
        `${label}: a file name ran as script`);
      const title = await page.title();
      check(title === ALBUMS[0].folder, `${label}: page title is "${title}"`);
      if (view.name === 'phone') await checkFitsPhone(page, label);
      await page.screenshot({ path: path.join(screenshotFolder, `${slug}-album-${view.name}.png`), fullPage: true });
      await checkViewer(page, label, path.join(screenshotFolder, `${slug}-viewer-${view.name}.png`));
      report(label);

      label = `${styleName} index page (${view.name})`;
      await page.goto(pathToFileURL(indexPage).href, { waitUntil: 'load' });
      await checkPictures(page, label);
      const albums = await checkLinks(page, label);
      for (const album of ALBUMS) {
        const target = path.join(albumFolder, `${album.folder}.htm`);
        check(albums.includes(target), `${label}: no link to ${album.folder}.htm`);
      }
      check(!(await page.isVisible('a[href="index.htm"]')), `${label}: shows a link to itself`);
      const text = await page.evaluate(() => document.body.textContent);
      for (const album of ALBUMS) check(text.includes(album.title), `${label}: title "${album.title}" not shown`);
      check(/2024/.test(text), `${label}: the date of the dated album is not shown`);
      if (await page.$('main a[href$=".htm" i]'))
        check(await clickIsTaken(page, 'main a[href$=".htm" i]') === false, `${label}: album links do not open`);
      if (view.name === 'phone') await checkFitsPhone(page, label);
      await page.screenshot({ path: path.join(screenshotFolder, `${slug}-index-${view.name}.png`), fullPage: true });
      report(label);
      await page.close();
    }
    await checkWebPictures(context, styleName, albumPage, screenshotFolder, slug);
    await checkSteadyPages(context, styleName, albumPage, indexPage);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------------------------
// Web copies, sharp thumbnails and a page that holds still.

// Sets the page's device pixel ratio and width as a phone's.
async function emulate(context, page, width, ratio, height = 844) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride',
    { width, height, deviceScaleFactor: ratio, mobile: width < 500 });
  return cdp;
}

// The album page on a screen of device pixel ratio 2: the thumbnails that have sharp versions show
// them, at the size of the thumbnails they stand for; the viewer shows the large photo's web copy
// and offers its original, which it then shows. On a screen of ratio 1 nothing more is fetched
// than the thumbnails.
async function checkWebPictures(context, styleName, albumPage, shotFolder, slug) {
  const label = `${styleName} album page (DPR 2)`;
  const page = await context.newPage();
  const report = watch(page);
  // Tall enough for every thumbnail to be near the screen, where the sharp ones are swapped in.
  await emulate(context, page, 390, 2, 4000);
  await page.goto(pathToFileURL(albumPage).href, { waitUntil: 'load' });
  await page.waitForFunction(() => [...document.querySelectorAll('main a > img')]
    .every((img) => img.complete && (!img.srcset || img.currentSrc.includes('/index/2x/'))));
  const thumbs = await page.$$eval('main a[href] > img', (imgs) => imgs.map((img) => ({
    sharp: img.currentSrc.includes('/index/2x/'),
    natural: img.naturalWidth,
    width: Number(img.getAttribute('width')),
    drawn: img.getBoundingClientRect().width,
    name: img.alt,
  })));
  const sharp = thumbs.filter((t) => t.sharp);
  // Every photo of 320 pixels or more has one; the placeholders of the movies have none.
  check(sharp.length >= 10, `${label}: ${sharp.length} sharp thumbnails shown`);
  for (const t of sharp) {
    check(t.natural === t.width, `${label}: the sharp thumbnail of ${t.name} is ${t.natural} pixels wide, not ${t.width}`);
  }
  for (const t of thumbs) {
    check(t.drawn <= t.width + 0.5, `${label}: ${t.name} drawn ${t.drawn} pixels wide, larger than its ${t.width}`);
  }
  await checkPictures(page, label);

  const cell = page.locator('main a[href$="panorama.jpg"]');
  const original = await cell.evaluate((a) => a.href);
  await cell.click();
  await waitForViewerPicture(page);
  let state = await viewerState(page);
  check(state.open && /\/index\/web\/zz%20panorama\.jpg\.jpg$/.test(state.src),
    `${label}: the viewer shows ${state.src}, not the web copy`);
  check(await page.$eval('.qlb .qlb-img', (img) => img.naturalWidth) === 2048, `${label}: the web copy is not 2048 wide`);
  check(await page.$eval('.qlb .qlb-img', (img) => img.alt) === 'zz panorama.jpg', `${label}: the viewer's picture has no alt text`);
  const offered = page.locator('.qlb-original');
  if (check(await offered.isVisible(), `${label}: the original is not offered`)) {
    const box = await offered.boundingBox();
    check(box.width >= 24 && box.height >= 24, `${label}: the original's link is ${box.width}x${box.height}`);
    check(await offered.evaluate((a) => a.href) === original, `${label}: the original's link leads elsewhere`);
    await page.screenshot({ path: path.join(shotFolder, `${slug}-viewer-web-copy.png`) });
    await offered.click();
    await waitForViewerPicture(page);
    state = await viewerState(page);
    check(state.open && state.src === original, `${label}: a tap on the original shows ${state.src}`);
    check(await page.$eval('.qlb .qlb-img', (img) => img.naturalWidth) === 2400, `${label}: the original does not show`);
  }
  await page.keyboard.press('Escape');
  report(label);
  await page.close();

  // Ratio 1: the thumbnails and nothing else.
  const plain = await context.newPage();
  const fetched = [];
  plain.on('request', (request) => fetched.push(decodeURIComponent(request.url())));
  await emulate(context, plain, 1280, 1);
  await plain.goto(pathToFileURL(albumPage).href, { waitUntil: 'load' });
  const extra = fetched.filter((url) => /\/index\/(2x|web)\//.test(url));
  check(extra.length === 0, `${styleName} album page (DPR 1): fetches ${extra.join(', ')}`);
  await plain.close();
}

// The index page holds still while it loads (its link to itself is not in it), and no text of
// either page is smaller than 12 pixels on a phone.
async function checkSteadyPages(context, styleName, albumPage, indexPage) {
  for (const [kind, file] of [['album', albumPage], ['index', indexPage]]) {
    const label = `${styleName} ${kind} page (phone)`;
    const page = await context.newPage();
    await emulate(context, page, 390, 3);
    await page.addInitScript(() => {
      window.__quillabyShift = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.__quillabyShift += entry.value;
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    await page.waitForTimeout(300);
    const shift = await page.evaluate(() => window.__quillabyShift);
    if (kind === 'index') check(shift < 0.005, `${label}: the layout shifts by ${shift.toFixed(3)} while loading`);
    const small = await page.evaluate(() => {
      const found = [];
      for (const element of document.querySelectorAll('body *')) {
        const own = [...element.childNodes].some((node) => node.nodeType === 3 && node.textContent.trim());
        const style = getComputedStyle(element);
        if (!own || style.display === 'none' || element.closest('[hidden], script')) continue;
        const size = parseFloat(style.fontSize);
        if (size < 12) found.push(`${element.tagName.toLowerCase()}.${element.className} ${size}px`);
      }
      return found;
    });
    check(small.length === 0, `${label}: text under 12 pixels: ${[...new Set(small)].join(', ')}`);
    await page.close();
  }
}

// A folder as a phone leaves it, from the committed fixtures, with browser copies of movies on:
// every picture shows, every movie linked plays (a decoded picture, not sound only), and the
// viewer plays a movie in place and steps on from it.
const DATA = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'data');
// Three live photos among them: the HEIC with its H.264 movie, a JPEG with its HEVC movie (played
// through a copy), and a JPEG that carries its movie; their movies have no cells of their own.
const PHONE_FILES = [
  ['heic-with-thumbnail.heic', 'IMG_0001.HEIC'], ['rotated-90.mov', 'IMG_0001.MOV'], ['whole.jpg', 'IMG_0001.JPG'],
  ['h264-vorbis.mkv', 'clip.mkv'], ['hevc-aac.mov', 'hevc.mov'], ['quadrants.webp', 'shot.webp'],
  ['png-palette-transparent.png', 'screen.png'], ['whole.jpg', 'IMG_0002.JPG'], ['hevc-aac.mov', 'IMG_0002.MOV'],
  ['motion-photo.jpg', 'PXL_0001.jpg'],
];
const LIVE_PHOTOS = 3;

async function moviePlays(page, href) {
  return page.evaluate((src) => new Promise((resolve) => {
    const video = document.createElement('video');
    video.muted = true;
    video.addEventListener('loadeddata', () => resolve(video.videoWidth > 0));
    video.addEventListener('error', () => resolve(false));
    setTimeout(() => resolve(false), 10000);
    video.src = src;
  }), href);
}

// Whether the viewer's motion is playing: shown, with decoded frames.
async function motionPlaying(page) {
  return page.waitForFunction(() => {
    const video = document.querySelector('.qlb .qlb-motion');
    return video && !video.hidden && video.readyState >= 2 && video.videoWidth > 0 && !video.paused;
  }, null, { timeout: 10000 }).then(() => true, () => false);
}

// A live photo's motion plays in the viewer while a mouse rests on the still, and while a finger
// holds it or its badge; it stops when let go.
async function checkMotion(page, label, cells) {
  for (const [n, cell] of cells.entries()) {
    if (!cell.motion) continue;
    const name = path.basename(new URL(cell.href).pathname);
    await page.locator('main a[href]:has(img)').nth(n).click();
    await page.waitForFunction(() => document.querySelector('.qlb img.qlb-img').complete);
    const badge = await page.isVisible('.qlb .qlb-live');
    check(badge, `${label}: ${name} shows no motion badge in the viewer`);
    // Clear of the badge on its top left corner, which the fixtures' small pictures fill.
    const box = await page.locator('.qlb img.qlb-img').boundingBox();
    await page.mouse.move(box.x + box.width - 3, box.y + box.height - 3);
    check(await motionPlaying(page), `${label}: hovering ${name} does not play its motion`);
    await page.mouse.move(2, 2);
    check(await page.$eval('.qlb .qlb-motion', (v) => v.hidden), `${label}: ${name}'s motion goes on after the mouse left`);
    for (const target of ['.qlb img.qlb-img', '.qlb .qlb-live']) {
      await page.dispatchEvent(target, 'pointerdown', { pointerType: 'touch', isPrimary: true, button: 0 });
      check(await motionPlaying(page), `${label}: holding ${target} of ${name} does not play its motion`);
      await page.dispatchEvent(target, 'pointerup', { pointerType: 'touch', isPrimary: true, button: 0 });
      check(await page.$eval('.qlb .qlb-motion', (v) => v.hidden), `${label}: ${name}'s motion goes on after letting go`);
    }
    // From the keyboard: the badge is a button in the viewer's round of focus.
    await page.focus('.qlb .qlb-live');
    await page.keyboard.press('Space');
    check(await motionPlaying(page), `${label}: the space bar on ${name}'s badge does not play its motion`);
    await page.keyboard.press('Escape');
  }
  // The badge on the page opens the viewer playing the motion.
  await page.locator('main a.motion').first().click();
  check(await motionPlaying(page), `${label}: the page's motion badge does not play the motion`);
  await page.keyboard.press('Escape');
}

async function checkPhoneAlbum(context) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quillaby-phone-'));
  try {
    const folder = path.join(root, 'Phone');
    fs.mkdirSync(folder);
    for (const [from, to] of PHONE_FILES) fs.copyFileSync(path.join(DATA, from), path.join(folder, to));
    try {
      execFileSync(cli, ['--quiet', '--movie-copies', '--auto-index', 'on', 'album', folder],
        { stdio: ['ignore', 'pipe', 'pipe'] });
    } catch (error) {
      check(false, `phone album: quillaby-cli failed: ${String(error.stderr || error.message).trim()}`);
    }
    const albumPage = path.join(root, 'Album', 'Phone.htm');
    if (!check(fs.existsSync(albumPage), 'phone album: page not written')) return;

    const page = await context.newPage();
    const report = watch(page);
    const label = 'phone album';
    await page.goto(pathToFileURL(albumPage).href, { waitUntil: 'load' });
    await checkPictures(page, label);
    const cells = await page.$$eval('main a[href]', (links) => links
      .filter((a) => a.querySelector('img'))
      .map((a) => ({
        href: a.href,
        movie: a.hasAttribute('data-movie'),
        motion: a.hasAttribute('data-motion') ? new URL(a.getAttribute('data-motion'), location.href).href : null,
        // The play mark the style draws from the link's kind alone.
        marked: getComputedStyle(a, '::after').content !== 'none',
      })));
    const expectedCells = PHONE_FILES.length - 2;
    check(cells.length === expectedCells, `${label}: ${cells.length} cells, not ${expectedCells}`);
    const movies = cells.filter((cell) => cell.movie);
    check(movies.length === 2, `${label}: ${movies.length} movies marked to play, not 2`);
    for (const cell of cells) {
      const isMovie = /\.(mov|mp4|mkv)$/i.test(new URL(cell.href).pathname);
      check(cell.marked === isMovie, `${label}: ${cell.href} ${isMovie ? 'has no' : 'has a'} play mark`);
    }
    const live = cells.filter((cell) => cell.motion);
    check(live.length === LIVE_PHOTOS, `${label}: ${live.length} live photos, not ${LIVE_PHOTOS}`);
    for (const cell of live) check(await moviePlays(page, cell.motion), `${label}: ${cell.motion} does not play`);
    for (const movie of movies) check(await moviePlays(page, movie.href), `${label}: ${movie.href} does not play`);
    // Every photo cell links a picture a browser shows (the HEIC its display copy).
    for (const cell of cells.filter((c) => !c.movie)) {
      const shows = await page.evaluate((src) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve(img.naturalWidth > 0);
        img.onerror = () => resolve(false);
        img.src = src;
      }), cell.href);
      check(shows, `${label}: ${cell.href} does not show`);
    }

    // The viewer plays a movie in place and moves on from it with the arrow keys.
    const first = cells.findIndex((cell) => cell.movie);
    await page.locator('main a[href]:has(img)').nth(first).click();
    const played = await page.waitForFunction(() => {
      const video = document.querySelector('.qlb video');
      return video && !video.hidden && video.readyState >= 2 && video.videoWidth > 0;
    }, null, { timeout: 10000 }).then(() => true, () => false);
    check(played, `${label}: the viewer does not play the movie`);
    const told = await page.waitForFunction(() => /\u00B7 \d+:\d\d$/.test(document.querySelector('.qlb-caption').textContent),
      null, { timeout: 5000 }).then(() => true, () => false);
    check(told, `${label}: the viewer does not show the movie's duration`);
    await page.keyboard.press('ArrowRight');
    const moved = await page.evaluate((expected) => {
      const video = document.querySelector('.qlb video');
      const img = document.querySelector('.qlb img.qlb-img');
      return (video.hidden ? img.src : video.src) === expected;
    }, cells[(first + 1) % cells.length].href);
    check(moved, `${label}: ArrowRight does not move on from the movie`);
    await page.keyboard.press('Escape');
    await checkMotion(page, label, cells);
    // The link to a photo's own file beside its display copy: a target a finger can hit.
    for (const box of await page.$$eval('a.original', (links) => links.map((a) => {
      const r = a.getBoundingClientRect();
      return { width: r.width, height: r.height };
    }))) check(box.width >= 24 && box.height >= 24, `${label}: an "original" link of ${box.width}x${box.height}`);
    await page.screenshot({ path: path.join(screenshotFolder, 'phone-album.png'), fullPage: true });
    report(label);
    await page.close();
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

// ---------------------------------------------------------------------------------------------

fs.mkdirSync(screenshotFolder, { recursive: true });
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillaby-chromium-'));
let context;
try {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  const styles = installedStyles();
  check(styles.includes('~Default'), 'the default style is not installed');
  for (const style of styles) await checkStyle(context, style);
  await checkPhoneAlbum(context);
} catch (error) {
  failures.push(`browser check stopped: ${error.stack || error}`);
} finally {
  if (context) await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
