// Frames a second of the browser version in headless Chromium (a measurement, not a test):
//   node tests/web/fps.mjs SITE_DIR [SCENARIO] [SECONDS] [WxH] [SCALE]
// prints "fps: N" (the page's animation frames) over SECONDS after the world shows, and the game's own
// "Frame rate:" lines (it writes one every ten seconds through printErr, a console warning in the page).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(process.env.CARTS_WEB_NPM ?? path.join(os.homedir(), '.cache/carts-web/npm/'));
const { chromium } = require('playwright-core');
const [site, scenario = 'full', seconds = '20', size = '390x844', scale = '2'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const here = path.dirname(new URL(import.meta.url).pathname);
const server = spawn('python3', [path.join(here, '../../tools/web/serve.py'), site, '--port', '0'],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
const address = await new Promise((resolve) => server.stdout.on('data', (d) => {
  const m = String(d).match(/http:\/\/\S+\//);
  if (m) resolve(m[0]);
}));
const browser = await chromium.launch({
  executablePath: process.env.CARTS_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'],
});
const context = await browser.newContext({
  viewport: { width, height }, deviceScaleFactor: Number(scale), isMobile: true, hasTouch: true,
});
const page = await context.newPage();
let shown = false;
const log = [];
const fail = (why) => {
  console.error(`${why}:\n` + log.slice(-20).join('\n'));
  server.kill();
  process.exit(1);
};
page.on('console', (m) => { log.push(m.text()); if (/UIController instanced/.test(m.text())) shown = true; });
// A trap in the wasm stops the game's frames for good: say so instead of waiting for the world.
page.on('pageerror', (e) => fail('page error: ' + e.message));
page.on('crash', () => fail('the page crashed'));
await page.goto(`${address}?scenario=${scenario}`);
for (const until = Date.now() + 180000; !shown; await page.waitForTimeout(250))
  if (Date.now() > until) fail('the world did not show within 180 s');
await page.waitForTimeout(5000);
const fps = await page.evaluate((s) => new Promise((resolve) => {
  let frames = 0;
  const start = performance.now();
  const tick = () => {
    ++frames;
    if (performance.now() - start < s * 1000) requestAnimationFrame(tick);
    else resolve(frames / ((performance.now() - start) / 1000));
  };
  requestAnimationFrame(tick);
}), Number(seconds));
if (process.env.CARTS_WEB_SHOTS) await page.screenshot({ path: path.join(process.env.CARTS_WEB_SHOTS, `${scenario}.png`) });
console.log(`fps: ${fps.toFixed(1)} (${scenario}, ${seconds} s, ${size} at ${scale}x)`);
for (const line of log.filter((l) => /^Frame rate:/.test(l))) console.log(`game: ${line}`);
await browser.close();
server.kill();
