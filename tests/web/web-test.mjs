// The browser build in headless Chromium, as a phone would open it: loads the served page, waits
// for the game, plays by touch, reloads, and checks that what was saved is still there; checks
// that the browser would install it, that it plays with no network once its worker has it, that
// a new version is offered on the home screen (never in a run) and taken with the save intact,
// and that the screen is kept awake only while a battle runs. Fails on any page error or failed
// request. Usage: node web-test.mjs BUILD_DIR SHOTS_DIR
// LUMO_WEB_PORT serves on a fixed port (default: any free one).
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, mkdirSync, existsSync, statSync, cpSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, extname, resolve, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { checkInstallable, shootIcons, downloadSizes, writeSizes } from './install-checks.mjs';

const built = resolve(process.argv[2] || 'build/web');
// What the server hands out; the update check switches it to another version of the build.
let root = built;
const shots = resolve(process.argv[3] || 'build/web-shots');
const chromium = process.env.LUMO_CHROMIUM || '/usr/bin/chromium';
const publisher = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'web', 'publish.cmake');
const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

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
  return new Promise((ok) => server.listen(Number(process.env.LUMO_WEB_PORT || 0), '127.0.0.1', () => ok(server)));
}

const errors = [];
let step = 'starting';
function begin(what) {
  step = what;
  if (process.env.LUMO_WEB_VERBOSE) console.error('web-test: ' + what);
}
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

// The page as the browser reports it when another tab comes to the front (hidden) and back.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    if (h) {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    } else {
      delete document.hidden;
      delete document.visibilityState;
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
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

// The build a published folder's worker keeps (its page carries the same stamp).
function buildOf(dir) {
  const m = readFileSync(join(dir, 'sw.js'), 'utf8').match(/const BUILD = '([0-9a-f]+)'/);
  if (!m) fail('no build in ' + join(dir, 'sw.js'));
  return m[1];
}

// Another version of the same game: the build published again under another version number,
// as a release would be, by the build's own publishing step.
function publishAnother(from, to) {
  const version = readFileSync(join(from, 'sw.js'), 'utf8').match(/const VERSION = '([^']+)'/)[1] + '-next';
  const r = spawnSync('cmake', ['-DFROM=' + from, '-DTO=' + to, '-DVERSION=' + version, '-P', publisher], { encoding: 'utf8' });
  if (r.status !== 0) fail('publishing another version: ' + r.stderr + r.stdout);
  return buildOf(to);
}

// fullscreen: whether the browser lets a page take the whole screen (an iPhone's does not).
async function openPage(browser, fullscreen) {
  const page = await browser.newPage();
  watch(page);
  if (!fullscreen) await page.evaluateOnNewDocument(() => Object.defineProperty(document, 'fullscreenEnabled', { value: false }));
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
  return page;
}

// The worker of this build is active and holds every file it names.
async function waitForWorker(page, build) {
  await page.waitForFunction(async (b) => {
    const reg = await navigator.serviceWorker.getRegistration();
    if (!reg || !reg.active || !(await caches.has('lumoveldrix-' + b))) return false;
    return (await (await caches.open('lumoveldrix-' + b)).keys()).length > 0;
  }, { timeout: 120000, polling: 250 }, build);
  return page.evaluate(async (b) => ({
    kept: (await (await caches.open('lumoveldrix-' + b)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort(),
    caches: (await caches.keys()).filter((k) => k.startsWith('lumoveldrix-')),
  }), build);
}

const wakeLock = (page) => page.evaluate(() => Module.lumoWakeLock());
const updateShown = (page) => page.evaluate(() => document.getElementById('update-glow').classList.contains('shown'));

// JACK IN from the home screen; answers once the battle runs.
async function startBattle(page) {
  const play = await waitForThing(page, 'Play', 60000);
  await tap(page, { x: play[0], y: play[1] });
  await page.waitForFunction(() => !Module.lumoLocate('Play') && document.documentElement.dataset.battle === '1', { timeout: 60000 });
}

// Pause, then leave the run for the home screen.
async function abandonBattle(page) {
  const pause = await waitForThing(page, 'Pause', 60000);
  await tap(page, { x: pause[0], y: pause[1] });
  const abandon = await waitForThing(page, 'Btn ABANDON RUN', 60000);
  await tap(page, { x: abandon[0], y: abandon[1] });
  await waitForThing(page, 'Play', 60000);
}

async function main() {
  if (!existsSync(join(root, 'index.html'))) fail('no ' + join(root, 'index.html') + ': run make web first');
  if (!existsSync(join(root, 'sw.js'))) fail('no ' + join(root, 'sw.js') + ': the page was not published');
  mkdirSync(shots, { recursive: true });
  const server = await serve();
  const origin = 'http://127.0.0.1:' + server.address().port;
  const url = origin + '/';
  const profile = mkdtempSync(join(tmpdir(), 'lumo-web-test-'));
  const next = mkdtempSync(join(tmpdir(), 'lumo-web-next-'));
  const args = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--disable-quic', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile });
  // A phone's browser grants the screen wake lock to a visible page without asking; headless
  // Chromium asks nobody and refuses, so the grant is given here.
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.grantPermissions', { origin, permissions: ['wakeLockScreen'] });
  const build = buildOf(root);
  const figures = { build };
  try {
    // First in a browser that keeps pages out of full screen. (Where it is allowed the first tap
    // takes the whole screen; headless Chromium then hands an emulated phone's drags to the page
    // as touchstarts it may not cancel, a console error, so that tab, below, is played by taps.)
    let page = await openPage(browser, false);
    begin('loading the home screen');
    await page.goto(url, { waitUntil: 'load' });
    figures.firstVisitMs = await waitForFrame(page, 60000);
    if (await page.evaluate(() => document.documentElement.dataset.build) !== build) fail('the page is not stamped with build ' + build);
    // The home screen: its "Play" button is there once the boot screen has gone.
    const play = await waitForThing(page, 'Play', 60000);
    await new Promise((r) => setTimeout(r, 1500));
    checkErrors('loading');
    await page.screenshot({ path: join(shots, 'home.png') });
    figures.homeFps = await fps(page, 3);
    if (await wakeLock(page)) fail('the screen is kept awake on the home screen');

    begin('watching a replay file');
    // Opened from the file picker it plays on the replay screen; SAVE hands the same bytes back as
    // a download.
    {
      const golden = join(dirname(fileURLToPath(import.meta.url)), '..', 'replays', 'campaign-items.lvr');
      const open = await waitForThing(page, 'OpenReplay', 60000);
      const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: 20000 }), tap(page, { x: open[0], y: open[1] })]);
      await chooser.accept([golden]);
      const save = await waitForThing(page, 'SaveReplay', 30000);
      await new Promise((r) => setTimeout(r, 1500));
      await page.screenshot({ path: join(shots, 'replay.png') });
      const downloads = join(shots, 'downloads');
      rmSync(downloads, { recursive: true, force: true });
      mkdirSync(downloads, { recursive: true });
      const cdp = await page.target().createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
      await tap(page, { x: save[0], y: save[1] });
      const file = join(downloads, 'lumoveldrix-sector-03.lvr');
      for (const end = Date.now() + 20000; !(existsSync(file) && statSync(file).size > 0) && Date.now() < end;) {
        await new Promise((r) => setTimeout(r, 200));
      }
      if (!existsSync(file) || !readFileSync(file).equals(readFileSync(golden))) fail('SAVE did not download the replay as it was opened');
      const exit = await waitForThing(page, 'ExitReplay', 20000);
      await tap(page, { x: exit[0], y: exit[1] });
      await waitForThing(page, 'Play', 30000);
      checkErrors('watching a replay file');
    }

    begin('redeeming a gift code');
    // The panel is a template from the page's assets; the code is typed on the phone's keyboard.
    const gift = await waitForThing(page, 'GIFT CODE', 60000);
    await tap(page, { x: gift[0], y: gift[1] });
    const claim = await waitForThing(page, 'ClaimBtn', 20000);
    const field = await waitForThing(page, 'RedeemCodePanel', 20000);
    await tap(page, { x: field[0], y: field[1] });
    await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'text-entry', { timeout: 20000 });
    await page.keyboard.type('LUMO2026');
    await page.screenshot({ path: join(shots, 'gift-code.png') });
    await tap(page, { x: claim[0], y: claim[1] });
    await page.waitForFunction(() => Module.lumoText('Coins') === '800', { timeout: 30000 })
      .catch(() => page.evaluate(() => Module.lumoText('Toast')).then((t) => fail('the wallet did not reach 800 after LUMO2026; the toast says "' + t + '"')));
    await page.screenshot({ path: join(shots, 'gift-code-redeemed.png') });
    const close = await waitForThing(page, 'CloseBtn', 20000);
    await tap(page, { x: close[0], y: close[1] });
    await page.waitForFunction(() => !Module.lumoLocate('ClaimBtn'), { timeout: 20000 });
    checkErrors('redeeming a gift code');

    const audioState = () => page.evaluate(() => (typeof AL !== 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx.state : 'none');
    figures.audioBeforeTouch = await audioState();
    begin('tapping JACK IN');
    await tap(page, { x: play[0], y: play[1] });
    // The battle: the game screen replaces the home screen.
    await page.waitForFunction(() => !Module.lumoLocate('Play'), { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 1500));
    // Browsers start sound on a gesture: the tap on JACK IN is the first one. (Headless Chromium
    // lets pages play sound before any gesture, so only the state after it is checked.)
    figures.audioAfterTouch = await audioState();
    if (figures.audioAfterTouch !== 'running') fail('the sound did not start on the first touch (' + figures.audioAfterTouch + ')');
    if (await page.evaluate(() => !!document.fullscreenElement)) fail('full screen where the browser does not allow it');
    begin('keeping the screen awake');
    await page.waitForFunction(() => Module.lumoWakeLock(), { timeout: 10000 }).catch(() => fail('no screen wake lock during the battle'));
    begin('aiming');
    // Aim by dragging across the lower half, as a thumb would.
    await drag(page, at(0.5, 0.8), at(0.2, 0.75), 12);
    await drag(page, at(0.2, 0.75), at(0.8, 0.78), 20);
    await new Promise((r) => setTimeout(r, 1000));
    figures.battleFps = await fps(page, 5);
    figures.battleWorldScale = await page.evaluate(() => Module.lumoWorldScale());
    await page.screenshot({ path: join(shots, 'battle.png') });
    if (!(await wakeLock(page))) fail('the screen wake lock went during the battle');
    begin('pausing');
    const pause = await waitForThing(page, 'Pause', 60000);
    await tap(page, { x: pause[0], y: pause[1] });
    const resume = await waitForThing(page, 'Btn RESUME', 60000);
    await page.waitForFunction(() => !Module.lumoWakeLock(), { timeout: 10000 }).catch(() => fail('the screen wake lock was kept on pause'));
    await tap(page, { x: resume[0], y: resume[1] });
    await page.waitForFunction(() => Module.lumoWakeLock(), { timeout: 10000 }).catch(() => fail('no screen wake lock after resuming'));
    // Another tab in front hides the game's page: the lock goes, and the run waits in its pause
    // dialog for the player to come back.
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden' && !Module.lumoWakeLock(), { timeout: 10000 })
      .catch(() => fail('the screen wake lock was kept while the page was hidden'));
    await other.close();
    await page.bringToFront();
    const back = await waitForThing(page, 'Btn RESUME', 60000);
    if (await wakeLock(page)) fail('the screen wake lock came back with the run paused');
    await tap(page, { x: back[0], y: back[1] });
    await page.waitForFunction(() => Module.lumoWakeLock(), { timeout: 10000 }).catch(() => fail('no screen wake lock after coming back'));
    checkErrors('playing');

    begin('hiding the page mid-battle');
    // Another tab, or the phone locked: coming back, the player finds the pause dialog, not a live battle.
    await setHidden(page, true);
    await new Promise((r) => setTimeout(r, 500));
    await setHidden(page, false);
    const again = await waitForThing(page, 'Btn RESUME', 20000);
    await page.screenshot({ path: join(shots, 'paused-after-hidden.png') });
    await tap(page, { x: again[0], y: again[1] });
    await page.waitForFunction(() => Module.lumoLocate('Countdown'), { timeout: 10000 }).catch(() => fail('no 3-2-1 after RESUME'));
    await page.screenshot({ path: join(shots, 'countdown.png') });
    await page.waitForFunction(() => Module.lumoWakeLock(), { timeout: 10000 }).catch(() => fail('play did not go on after the count'));
    checkErrors('hiding the page');

    begin('reloading');
    // Wait for what the game saved to reach the browser storage, then reload.
    await waitForSync(page);
    figures.persist = await page.evaluate(() => Module.lumoSave.persist);
    if (!figures.persist) fail('persistent storage was not asked for after the first save');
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

    begin('waiting for the worker');
    const kept = await waitForWorker(page, build);
    const named = [...readFileSync(join(root, 'sw.js'), 'utf8').matchAll(/\['([^']+)', '[0-9a-f]+'\]/g)].map((m) => m[1]).sort();
    if (JSON.stringify(kept.kept) !== JSON.stringify(named)) fail('the worker keeps ' + kept.kept.join(' ') + ', not ' + named.join(' '));
    figures.keptFiles = kept.kept.length;
    begin('checking installability');
    figures.install = await checkInstallable(page, fail);
    figures.iconsShot = await shootIcons(browser, root, join(shots, 'icons.png'));

    begin('playing offline');
    await waitForSync(page);
    const online = await page.evaluate(listSave);
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    figures.offlineReloadMs = await waitForFrame(page, 60000);
    await page.waitForFunction(() => Module.lumoSave && Module.lumoSave.ready, { timeout: 60000 });
    await compareSaves(page, online, 'after an offline reload');
    await startBattle(page);
    await drag(page, at(0.5, 0.8), at(0.3, 0.78), 12);
    await new Promise((r) => setTimeout(r, 3000));
    await abandonBattle(page);
    await waitForSync(page);
    const offline = await page.evaluate(listSave);
    await page.screenshot({ path: join(shots, 'offline.png') });
    await page.reload({ waitUntil: 'load' });
    await waitForThing(page, 'Play', 60000);
    await compareSaves(page, offline, 'after another offline reload');
    checkErrors('offline');
    await page.setOfflineMode(false);

    // A repeat visit: the tab closed and opened again, everything from the worker's cache.
    begin('visiting again');
    await page.close();
    page = await openPage(browser, true);
    await page.goto(url, { waitUntil: 'load' });
    figures.repeatVisitMs = await waitForFrame(page, 60000);
    await waitForThing(page, 'Play', 60000);
    checkErrors('visiting again');

    begin('taking the whole screen');
    await startBattle(page);
    figures.tabFullscreenAfterTap = await page.evaluate(() => !!document.fullscreenElement);
    if (!figures.tabFullscreenAfterTap) fail('the first tap in a browser tab did not take the whole screen');
    if (!(await wakeLock(page))) fail('no screen wake lock during the battle in the tab');
    await abandonBattle(page);
    if (await wakeLock(page)) fail('the screen wake lock was kept after the run');

    begin('updating');
    const nextBuild = publishAnother(built, next);
    figures.nextBuild = nextBuild;
    // A half-done upload (the new worker beside the old page) is refused: the worker checks every
    // file against its hash and gives up, so no build is ever mixed with another.
    const torn = next + '-torn';
    cpSync(next, torn, { recursive: true });
    cpSync(join(built, 'index.html'), join(torn, 'index.html'));
    root = torn;
    figures.tornInstall = await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      await reg.update().catch(() => {});
      const w = reg.installing;
      if (!w) return 'nothing installed';
      return w.state === 'redundant' || w.state === 'installed' ? w.state : new Promise((done) =>
        w.addEventListener('statechange', () => { if (w.state === 'redundant' || w.state === 'installed') done(w.state); }));
    });
    rmSync(torn, { recursive: true, force: true });
    if (figures.tornInstall !== 'redundant') fail('a worker with a file of another build was ' + figures.tornInstall);
    if (await updateShown(page)) fail('an update was offered for a torn upload');
    root = next;
    await page.reload({ waitUntil: 'load' });
    await waitForThing(page, 'Play', 60000);
    await page.waitForFunction(() => document.getElementById('update-glow').classList.contains('shown'), { timeout: 120000 })
      .catch(() => fail('no update offered on the home screen'));
    if (await page.evaluate(() => document.documentElement.dataset.build) !== build) fail('the new version ran before it was taken');
    // Never during a run: the offer goes with the home screen and comes back with it.
    await startBattle(page);
    if (await updateShown(page)) fail('the update was offered during a run');
    await abandonBattle(page);
    await page.waitForFunction(() => document.getElementById('update-glow').classList.contains('shown'), { timeout: 10000 })
      .catch(() => fail('the update offer did not come back to the home screen'));
    await new Promise((r) => setTimeout(r, 500));
    await page.screenshot({ path: join(shots, 'update-prompt.png') });
    const prompt = await page.evaluate(() => {
      const r = document.getElementById('update').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2, text: document.getElementById('update').textContent };
    });
    if (prompt.text !== 'A new version is ready. Tap to update') fail('the update offer reads ' + JSON.stringify(prompt.text));
    await waitForSync(page);
    const atUpdate = await page.evaluate(listSave);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }), tap(page, prompt)]);
    await waitForFrame(page, 60000);
    await waitForThing(page, 'Play', 60000);
    if (await page.evaluate(() => document.documentElement.dataset.build) !== nextBuild) fail('the new version did not run after the update');
    await compareSaves(page, atUpdate, 'after the update');
    const left = (await waitForWorker(page, nextBuild)).caches;
    if (JSON.stringify(left) !== JSON.stringify(['lumoveldrix-' + nextBuild])) fail('caches after the update: ' + left.join(' '));
    if (await updateShown(page)) fail('the update is still offered after it was taken');
    checkErrors('after the update');

    begin('quitting');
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

    begin('measuring a level-10 battle');
    // Its frames per second once the world's scale has settled, the UI at every pixel.
    await page.close();
    page = await openPage(browser, false);
    await page.goto(url + '?level=10&autoaim=1', { waitUntil: 'load' });
    await waitForFrame(page, 60000);
    await new Promise((r) => setTimeout(r, 10000));
    figures.level10Fps = await fps(page, 5);
    figures.level10WorldScale = await page.evaluate(() => Module.lumoWorldScale());
    figures.canvasPixels = await page.evaluate(() => { const c = document.querySelector('canvas'); return c.width + 'x' + c.height; });
    await page.screenshot({ path: join(shots, 'level10.png') });
    checkErrors('the level-10 battle');
    await browser.close();
    // A browser without WebGL 2 gets a plain message instead of a broken page.
    begin('opening without WebGL 2');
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
    rmSync(next, { recursive: true, force: true });
  }
  const sizes = downloadSizes(built);
  writeSizes(sizes, join(shots, 'sizes.txt'));
  figures.downloadKiB = { raw: Math.round(sizes.raw / 1024), gzip: Math.round(sizes.gzip / 1024), brotli: Math.round(sizes.brotli / 1024) };
  console.log('web-test: OK ' + JSON.stringify(figures));
}

main().catch((e) => {
  if (!process.exitCode) console.error('web-test: FAIL while ' + step + ': ' + (e && e.stack || e));
  process.exitCode = 1;
});
