// The browser version at a phone's size with touch, in Debian's Chromium through playwright-core:
// the loading bar moves while the content downloads (the download is throttled), the world and its HUD
// come up, a one-finger drag, a pinch and a twist (real touch events) move the camera rig, a tap on the
// HUD's pause button opens the pause window, after a reload the profile is still there, and a page in
// Russian shows its loading text and the HUD in Russian. Screenshots of each step go to $CARTS_WEB_SHOTS
// when it is set.
//   node tests/web/browser.mjs SITE_DIR
import { spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import os from 'node:os';

const require = createRequire(process.env.CARTS_WEB_NPM ?? path.join(os.homedir(), '.cache/carts-web/npm/'));
const { chromium } = require('playwright-core');

const site = process.argv[2];
if (!site) {
  console.error('usage: node tests/web/browser.mjs SITE_DIR');
  process.exit(2);
}
const shots = process.env.CARTS_WEB_SHOTS;
if (shots) mkdirSync(shots, { recursive: true });
const here = path.dirname(new URL(import.meta.url).pathname);
const results = [];
const check = (name, ok, detail = '') => {
  results.push(ok);
  console.log(`${ok ? 'ok' : 'FAILED'}: ${name}${detail ? ' (' + detail + ')' : ''}`);
};

// The server on a free loopback port; it prints the address once it listens.
const server = spawn('python3', [path.join(here, '../../tools/web/serve.py'), site, '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const address = await new Promise((resolve, reject) => {
  server.stdout.on('data', (d) => {
    const m = String(d).match(/http:\/\/\S+\//);
    if (m) resolve(m[0]);
  });
  server.on('exit', () => reject(new Error('the server stopped')));
  setTimeout(() => reject(new Error('the server did not start')), 10000);
});

const browser = await chromium.launch({
  executablePath: process.env.CARTS_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const context = await browser.newContext({ ...phone, locale: 'en-GB' });
let page = await context.newPage();
const log = [];
const listen = (p) => {
  p.on('console', (m) => log.push(m.text()));
  p.on('pageerror', (e) => log.push('page error: ' + e.message));
};
listen(page);

const waitForLine = async (pattern, seconds) => {
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) {
    if (log.some((l) => pattern.test(l))) return true;
    await page.waitForTimeout(250);
  }
  return false;
};
const uiDump = async () => page.evaluate(() => {
  if (!window.Module || !Module.ccall) return [];
  if (!Module.ccall('carts_ui_dump', 'number', ['string'], ['/tmp/ui.json'])) return [];
  return JSON.parse(Module.FS.readFile('/tmp/ui.json', { encoding: 'utf8' }));
});
const find = (ui, name) => ui.find((e) => e.name === name);
// The camera rig as the game reports it: {x, z, yaw, zoom, locked}, or null before the world has one.
const camera = async () => page.evaluate(() => {
  if (!window.Module || !Module.ccall) return null;
  const s = Module.ccall('carts_camera_state', 'string', [], []);
  return s ? JSON.parse(s) : null;
});
const turned = (a, b) => Math.abs(((b.yaw - a.yaw + 540) % 360) - 180);
const moved = (a, b) => Math.hypot(b.x - a.x, b.z - a.z);

// Touches through the browser's own input pipeline (what a phone's screen sends), in page pixels.
// fingers(t) gives the points at t in 0..1; each step waits for a few of the game's frames.
const cdp = await context.newCDPSession(page);
const touch = async (fingers, steps = 12) => {
  const at = (t) => fingers(t).map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 }));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let i = 1; i <= steps; ++i) {
    await page.waitForTimeout(60);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(i / steps) });
  }
  await page.waitForTimeout(200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await page.waitForTimeout(300);
};
// Two fingers about (cx, cy): `distance` apart along a line turned by `degrees`.
const two = (cx, cy, distance, degrees) => {
  const a = (degrees * Math.PI) / 180, dx = (Math.cos(a) * distance) / 2, dy = (Math.sin(a) * distance) / 2;
  return [[cx - dx, cy - dy], [cx + dx, cy + dy]];
};
const waitForRig = async (seconds) => {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const c = await camera();
    if ((c && !c.locked) || Date.now() > until) return c;
    await page.waitForTimeout(250);
  }
};
const shot = async (name) => { if (shots) await page.screenshot({ path: path.join(shots, name) }); };

try {
  // A slow line, so the bar is seen part way: the content is megabytes, the throttle a few a second.
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 20, downloadThroughput: 3 << 20, uploadThroughput: 1 << 20 });
  await page.goto(address);
  let bar = null;
  for (const until = Date.now() + 60000; Date.now() < until; await page.waitForTimeout(100)) {
    bar = await page.evaluate(() => ({
      fill: parseFloat(document.getElementById('fill').style.width) || 0,
      text: document.getElementById('status').textContent,
      shown: getComputedStyle(document.getElementById('loading')).display !== 'none',
    }));
    if (bar.shown && bar.fill > 5 && bar.fill < 95) break;
  }
  await shot('loading.png');
  check('the loading bar moves while the content downloads', bar && bar.shown && bar.fill > 5 && bar.fill < 95 &&
        /Loading the store… \d+ MB/.test(bar.text), bar ? `${bar.fill}%, "${bar.text}"` : 'no bar');
  await cdp.send('Network.emulateNetworkConditions',
                 { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const shown = await waitForLine(/UIController instanced/, 180);
  check('the world and its HUD come up', shown);
  await page.waitForTimeout(4000);
  await shot('world.png');
  // A missing icon, font or table is logged as an error while the world loads.
  const errors = log.filter((l) => /^\[error\]|^page error/.test(l));
  check('the page logs no errors while the world loads', errors.length === 0, errors.slice(0, 3).join(' | '));

  // The gestures, each on the open ground in the middle of the screen, away from the HUD.
  const start = await waitForRig(30);
  check('the camera rig is there and free', !!start && !start.locked, JSON.stringify(start));
  if (start && !start.locked) {
    await touch((t) => [[195, 520 - 240 * t]]);
    const dragged = await camera();
    check('a one-finger drag moves the camera over the ground',
          moved(start, dragged) > 0.5 && Math.abs(dragged.zoom - start.zoom) < 1e-3 && turned(start, dragged) < 1e-2,
          `${JSON.stringify(start)} -> ${JSON.stringify(dragged)}`);
    await touch((t) => two(195, 420, 80 + 160 * t, 90));
    const pinched = await camera();
    check('spreading two fingers zooms in',
          dragged.zoom - pinched.zoom > 2 && turned(dragged, pinched) < 0.5 && moved(dragged, pinched) < 0.25,
          `${JSON.stringify(dragged)} -> ${JSON.stringify(pinched)}`);
    await touch((t) => two(195, 420, 200, 20 + 40 * t));
    const twisted = await camera();
    check('a two-finger twist turns the camera',
          turned(pinched, twisted) > 5 && Math.abs(twisted.zoom - pinched.zoom) < 0.5 && moved(pinched, twisted) < 0.25,
          `${JSON.stringify(pinched)} -> ${JSON.stringify(twisted)}`);
    await shot('gestures.png');
  }
  let ui = await uiDump();
  const pause = find(ui, 'PauseButton');
  check('the HUD shows its pause button', !!pause, pause ? JSON.stringify(pause.rect) : `${ui.length} elements`);
  const tapOn = async (element) => {
    const [x, y, w, h] = element.rect;
    await page.touchscreen.tap(x + w / 2, y + h / 2);
    await page.waitForTimeout(1500);
  };
  const soundText = (elements) => (find(elements, 'SoundText') ?? {}).text ?? '';
  if (pause) {
    await tapOn(pause);
    await shot('pause.png');
    ui = await uiDump();
    const sound = find(ui, 'SoundButton');
    check('a tap on the pause button opens the pause window', !!sound && /on/i.test(soundText(ui)),
          `sound: ${soundText(ui)}`);
    // Sound off: a preference the reload must bring back.
    if (sound) {
      await tapOn(sound);
      ui = await uiDump();
      check('a tap on the sound switch turns the sound off', /off/i.test(soundText(ui)), soundText(ui));
    }
  }
  // The page saves when hidden; the profile is on IndexedDB and comes back after a reload.
  const stored = await page.evaluate(() => new Promise((resolve) => {
    Module.onProfileStored = resolve;
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    setTimeout(() => resolve(false), 10000);
  }));
  check('hiding the page saves the profile to IndexedDB', stored === true);
  log.length = 0;
  await page.reload();
  const again = await waitForLine(/UIController instanced/, 180);
  await page.waitForTimeout(4000);
  ui = await uiDump();
  const pauseAgain = find(ui, 'PauseButton');
  if (again && pauseAgain) {
    await tapOn(pauseAgain);
    ui = await uiDump();
  }
  await shot('reloaded.png');
  const files = await page.evaluate(() => Module.FS.readdir('/profile'));
  check('after a reload the profile is still there (the sound stays off)',
        again && files.includes('carts.log.1') && /off/i.test(soundText(ui)), `${soundText(ui)}; ${files.join(' ')}`);
  // A phone set to Russian: a new profile takes the page's language.
  const ru = await browser.newContext({ ...phone, locale: 'ru-RU' });
  page = await ru.newPage();
  listen(page);
  log.length = 0;
  // Every text the loading line shows, however briefly (an unthrottled download is quick).
  await page.addInitScript(() => {
    window.statusTexts = [];
    document.addEventListener('DOMContentLoaded', () => {
      const status = document.getElementById('status');
      window.statusTexts.push(status.textContent);
      new MutationObserver((changes) => changes.forEach((c) => c.addedNodes.forEach((n) => {
        window.statusTexts.push(n.textContent);
      }))).observe(status, { childList: true });
    });
  });
  await page.goto(address);
  const shownRu = await waitForLine(/UIController instanced/, 180);
  await page.waitForTimeout(4000);
  await shot('world-ru.png');
  ui = await uiDump();
  const russian = ui.filter((e) => e.text && /[А-Яа-яЁё]/.test(e.text));
  const english = ui.filter((e) => e.text && /[A-Za-z]{4,}/.test(e.text) && !/[А-Яа-яЁё]/.test(e.text));
  const statusTexts = await page.evaluate(() => window.statusTexts);
  check('a page in Russian shows the loading text in Russian',
        statusTexts.some((t) => /^Загружаем магазин… \d+ МБ$/.test(t)) && !statusTexts.some((t) => /[A-Za-z]{4,}/.test(t)),
        statusTexts.join(' | '));
  check('a page in Russian shows the HUD in Russian', shownRu && !!find(ui, 'PauseButton') && russian.length > 0,
        `${russian.length} Russian texts; Latin only: ${english.map((e) => e.text).slice(0, 5).join(' | ')}`);
} catch (e) {
  check('the browser test ran', false, e.message);
} finally {
  await browser.close();
  server.kill();
}
if (results.includes(false)) console.log(log.slice(-40).join('\n'));
const failed = results.filter((r) => !r).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
