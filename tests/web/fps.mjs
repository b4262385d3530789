// Frames a second of the browser version in headless Chromium at 390x844 (a measurement, not a test):
//   node tests/web/fps.mjs SITE_DIR [SCENARIO] [SECONDS]   prints "fps: N" over SECONDS after the world shows.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(process.env.CARTS_WEB_NPM ?? path.join(os.homedir(), '.cache/carts-web/npm/'));
const { chromium } = require('playwright-core');
const [site, scenario = 'full', seconds = '20'] = process.argv.slice(2);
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
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
});
const page = await context.newPage();
let shown = false;
const log = [];
page.on('console', (m) => { log.push(m.text()); if (/UIController instanced/.test(m.text())) shown = true; });
page.on('pageerror', (e) => log.push('page error: ' + e.message));
page.on('crash', () => { console.error('the page crashed:\n' + log.slice(-20).join('\n')); process.exit(1); });
await page.goto(`${address}?scenario=${scenario}`);
while (!shown) await page.waitForTimeout(250);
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
console.log(`fps: ${fps.toFixed(1)} (${scenario}, ${seconds} s, 390x844 at 2x)`);
await browser.close();
server.kill();
