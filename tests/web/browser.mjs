// The browser version at a phone's size with touch, in Debian's Chromium through playwright-core:
// the world and its HUD come up, a tap on the HUD's pause button opens the pause window, and after a
// reload the profile is still there. Screenshots of each step go to $CARTS_WEB_SHOTS when it is set.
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
const context = await browser.newContext({
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
});
const page = await context.newPage();
const log = [];
page.on('console', (m) => log.push(m.text()));
page.on('pageerror', (e) => log.push('page error: ' + e.message));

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
const shot = async (name) => { if (shots) await page.screenshot({ path: path.join(shots, name) }); };

try {
  await page.goto(address);
  const shown = await waitForLine(/UIController instanced/, 180);
  check('the world and its HUD come up', shown);
  await page.waitForTimeout(4000);
  await shot('world.png');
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
