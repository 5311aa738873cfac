// The browser build in headless Chromium, as a phone would open it: loads the served page, waits
// for the game, plays by touch, reloads, and checks that what was saved is still there. Fails on
// any page error. Usage: node web-test.mjs BUILD_DIR SHOTS_DIR
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, mkdirSync, existsSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, resolve, normalize } from 'node:path';
import puppeteer from 'puppeteer-core';

const root = resolve(process.argv[2] || 'build/web');
const shots = resolve(process.argv[3] || 'build/web-shots');
const chromium = process.env.LUMO_CHROMIUM || '/usr/bin/chromium';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };

function fail(why) {
  console.error('web-test: FAIL: ' + why);
  process.exitCode = 1;
  throw new Error(why);
}

function serve() {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

const errors = [];
let step = 'starting';
function watch(page) {
  page.on('pageerror', (e) => errors.push('page error: ' + e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push('console error: ' + m.text());
    if (process.env.LUMO_WEB_VERBOSE) console.error('  [page] ' + m.text());
  });
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url() + ' ' + (r.failure()?.errorText || '')));
  page.on('response', (r) => { if (r.status() >= 400) errors.push('HTTP ' + r.status() + ' for ' + r.url()); });
}
function checkErrors(when) {
  if (errors.length) fail(when + ':\n  ' + errors.join('\n  '));
}

// Every file under the save folder with its text, read from the page's file system.
function listSave() {
  const out = {};
  const walk = (dir) => {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..') continue;
      const path = dir + '/' + name;
      if (FS.isDir(FS.stat(path).mode)) walk(path);
      else out[path] = FS.readFile(path, { encoding: 'utf8' });
    }
  };
  walk('/save');
  return out;
}

async function waitForFrame(page, timeoutMs) {
  await page.waitForFunction(() => ['first-frame', 'started'].includes(document.documentElement.dataset.host) &&
                                   window.lumoFirstFrameMs !== undefined, { timeout: timeoutMs });
  return page.evaluate(() => window.lumoFirstFrameMs);
}

async function fps(page, seconds) {
  return page.evaluate((s) => new Promise((done) => {
    let frames = 0;
    const t0 = performance.now();
    const tick = (t) => {
      frames++;
      if (t - t0 < s * 1000) requestAnimationFrame(tick);
      else done(frames / ((t - t0) / 1000));
    };
    requestAnimationFrame(tick);
  }), seconds);
}

async function waitForSync(page) {
  await page.waitForFunction(() => Module.lumoSave && Module.lumoSave.ready && !Module.lumoSave.syncing &&
                                   !Module.lumoSave.queued, { timeout: 60000 });
}

// Every file saved before stays byte for byte (the game may add files after it starts again).
async function compareSaves(page, before, when) {
  const after = await page.evaluate(listSave);
  if (Object.keys(before).length === 0) fail(when + ': nothing had been saved to compare');
  for (const [name, text] of Object.entries(before))
    if (after[name] !== text) fail(when + ' ' + name + ' is ' + (after[name] === undefined ? 'gone' : 'different'));
}

// Where a named thing is once it has stopped moving (dialogs open with a tween).
async function waitForThing(page, name, timeoutMs) {
  await page.waitForFunction((n) => Module.lumoLocate && Module.lumoLocate(n), { timeout: timeoutMs }, name);
  let last = null;
  for (const end = Date.now() + timeoutMs; Date.now() < end;) {
    const now = await page.evaluate((n) => Module.lumoLocate(n), name);
    if (now && last && Math.abs(now[0] - last[0]) < 0.5 && Math.abs(now[1] - last[1]) < 0.5) return now;
    last = now;
    // Frames, not time: on a slow machine a frame can take longer than any fixed pause.
    await page.evaluate(() => new Promise((done) => {
      let n = 0;
      const tick = () => (++n >= 5 ? done() : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    }));
  }
  fail(name + ' did not come to rest');
}

async function tap(page, p) {
  await page.touchscreen.touchStart(p.x, p.y);
  await new Promise((r) => setTimeout(r, 80));
  await page.touchscreen.touchEnd();
}

// Canvas CSS pixels of a point given as fractions of the screen.
function at(fx, fy) { return { x: Math.round(390 * fx), y: Math.round(844 * fy) }; }

async function drag(page, from, to, steps) {
  const ts = page.touchscreen;
  await ts.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; i++) {
    await ts.touchMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
    await new Promise((r) => setTimeout(r, 16));
  }
  await ts.touchEnd();
}

async function main() {
  if (!existsSync(join(root, 'index.html'))) fail('no ' + join(root, 'index.html') + ': run make web first');
  mkdirSync(shots, { recursive: true });
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const profile = mkdtempSync(join(tmpdir(), 'lumo-web-test-'));
  const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  const figures = {};
  try {
    const page = await browser.newPage();
    watch(page);
    await page.emulate({
      viewport: { width: 390, height: 844, deviceScaleFactor: Number(process.env.LUMO_WEB_DPR || 3), isMobile: true, hasTouch: true, isLandscape: false },
      userAgent: (await browser.userAgent()).replace('Headless', '') + ' Mobile',
    });
    // The insets of a 390 x 844 phone with a notch, which headless Chromium does not have.
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('DOMContentLoaded', () => {
        const style = document.createElement('style');
        style.textContent = '#safe-area { padding: 47px 0 34px 0 !important; }';
        document.head.appendChild(style);
      });
    });
    step = 'loading the home screen';
    await page.goto(url, { waitUntil: 'load' });
    figures.firstFrameMs = await waitForFrame(page, 60000);
    // The home screen: its "Play" button is there once the boot screen has gone.
    const play = await waitForThing(page, 'Play', 60000);
    await new Promise((r) => setTimeout(r, 1500));
    checkErrors('loading');
    await page.screenshot({ path: join(shots, 'home.png') });
    figures.homeFps = await fps(page, 3);

    const audioState = () => page.evaluate(() => (typeof AL !== 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx.state : 'none');
    figures.audioBeforeTouch = await audioState();
    step = 'tapping JACK IN';
    await tap(page, { x: play[0], y: play[1] });
    // The battle: the game screen replaces the home screen.
    await page.waitForFunction(() => !Module.lumoLocate('Play'), { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 1500));
    // Browsers start sound on a gesture: the tap on JACK IN is the first one. (Headless Chromium
    // lets pages play sound before any gesture, so only the state after it is checked.)
    figures.audioAfterTouch = await audioState();
    if (figures.audioAfterTouch !== 'running') fail('the sound did not start on the first touch (' + figures.audioAfterTouch + ')');
    step = 'aiming';
    // Aim by dragging across the lower half, as a thumb would.
    await drag(page, at(0.5, 0.8), at(0.2, 0.75), 12);
    await drag(page, at(0.2, 0.75), at(0.8, 0.78), 20);
    await new Promise((r) => setTimeout(r, 1000));
    figures.battleFps = await fps(page, 5);
    await page.screenshot({ path: join(shots, 'battle.png') });
    checkErrors('playing');

    step = 'reloading';
    // Wait for what the game saved to reach the browser storage, then reload.
    await waitForSync(page);
    const before = { synced: await page.evaluate(() => Module.lumoSave.synced), files: await page.evaluate(listSave) };
    await page.reload({ waitUntil: 'load' });
    await waitForFrame(page, 60000);
    await page.waitForFunction(() => Module.lumoSave && Module.lumoSave.ready, { timeout: 60000 });
    await compareSaves(page, before.files, 'after the reload');
    figures.savedFiles = Object.keys(before.files).length;
    figures.syncs = before.synced;
    await new Promise((r) => setTimeout(r, 1000));
    await waitForThing(page, 'Play', 60000);
    await page.screenshot({ path: join(shots, 'after-reload.png') });
    checkErrors('after the reload');

    step = 'quitting';
    // The phone's back button at home asks to quit; QUIT ends the game with its save on the disk.
    await page.evaluate(() => history.back());
    const quit = await waitForThing(page, 'Btn QUIT', 60000);
    await page.screenshot({ path: join(shots, 'quit.png') });
    await tap(page, { x: quit[0], y: quit[1] });
    await page.waitForFunction(() => document.documentElement.dataset.host === 'quit', { timeout: 60000 });
    await waitForSync(page);
    const atQuit = await page.evaluate(listSave);
    await page.screenshot({ path: join(shots, 'after-quit.png') });
    await page.reload({ waitUntil: 'load' });
    await waitForThing(page, 'Play', 60000);
    await compareSaves(page, atQuit, 'after QUIT and a reload');
    checkErrors('after QUIT');
    await browser.close();

    // A browser without WebGL 2 gets a plain message instead of a broken page.
    step = 'opening without WebGL 2';
    const bare = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile + '-bare',
                                          args: [...args.filter((a) => !a.startsWith('--user-data-dir')),
                                                 '--user-data-dir=' + profile + '-bare', '--disable-3d-apis'] });
    try {
      const page = await bare.newPage();
      await page.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true } });
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => document.getElementById('message').textContent.includes('needs WebGL 2'), { timeout: 60000 });
      await page.screenshot({ path: join(shots, 'no-webgl2.png') });
    } finally {
      await bare.close();
    }
  } finally {
    if (browser.connected) await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
    rmSync(profile + '-bare', { recursive: true, force: true });
  }
  console.log('web-test: OK ' + JSON.stringify(figures));
}

main().catch((e) => {
  if (!process.exitCode) console.error('web-test: FAIL while ' + step + ': ' + (e && e.stack || e));
  process.exitCode = 1;
});
