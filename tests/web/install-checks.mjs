// What makes the page an installable app, checked as the browser and a launcher see it: the
// browser's own installability verdict, the manifest's fields, every icon's real pixel size, and
// a sheet of the icons as a home screen would show them. Also the download's compressed sizes.
import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync, brotliCompressSync, constants } from 'node:zlib';

export const Palette = { Bg: '#05060f' };

// Width and height from a PNG's header; null for anything else.
export function pngSize(bytes) {
  if (bytes.length < 24 || bytes.readUInt32BE(0) !== 0x89504e47 || bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

async function fetchBytes(url) {
  const r = await fetch(url);
  if (!r.ok) throw new Error('HTTP ' + r.status + ' for ' + url);
  return Buffer.from(await r.arrayBuffer());
}

// Throws with every problem found; returns what was looked at.
export async function checkInstallable(page, fail) {
  const cdp = await page.createCDPSession();
  try {
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    if (installabilityErrors.length)
      fail('the browser will not install the page: ' + JSON.stringify(installabilityErrors));
    const { url, data, errors } = await cdp.send('Page.getAppManifest');
    if (errors.length || !data) fail('manifest ' + url + ': ' + JSON.stringify(errors));
    const m = JSON.parse(data);
    const expected = {
      id: 'lumoveldrix', name: 'LUMO VELDRIX', short_name: 'VELDRIX', start_url: './', scope: './',
      display: 'fullscreen', orientation: 'portrait', theme_color: Palette.Bg, background_color: Palette.Bg,
    };
    for (const [k, v] of Object.entries(expected))
      if (m[k] !== v) fail('manifest ' + k + ' is ' + JSON.stringify(m[k]) + ', not ' + JSON.stringify(v));
    if (JSON.stringify(m.display_override) !== JSON.stringify(['fullscreen', 'standalone']))
      fail('manifest display_override is ' + JSON.stringify(m.display_override));
    const wanted = ['192 any', '512 any', '192 maskable', '512 maskable'];
    const icons = [];
    for (const icon of m.icons || []) {
      const bytes = await fetchBytes(new URL(icon.src, url).href);
      const size = pngSize(bytes);
      const side = Number(String(icon.sizes).split('x')[0]);
      if (!size || size[0] !== side || size[1] !== side)
        fail(icon.src + ' says ' + icon.sizes + ' but is ' + (size ? size.join('x') : 'not a PNG'));
      icons.push(side + ' ' + (icon.purpose || 'any'));
    }
    for (const w of wanted) if (!icons.includes(w)) fail('the manifest has no ' + w + ' icon (it has ' + icons.join(', ') + ')');
    const links = await page.evaluate(() =>
      [...document.querySelectorAll('link[rel="icon"], link[rel="apple-touch-icon"]')].map((l) => [l.rel, l.sizes.value, l.href]));
    for (const need of [['apple-touch-icon', '180x180'], ['icon', '32x32'], ['icon', '16x16']]) {
      const link = links.find(([rel, sizes]) => rel === need[0] && sizes === need[1]);
      if (!link) fail('the page has no ' + need.join(' ') + ' link');
      const size = pngSize(await fetchBytes(link[2]));
      if (!size || size.join('x') !== need[1]) fail(link[2] + ' is ' + (size ? size.join('x') : 'not a PNG') + ', not ' + need[1]);
    }
    return { manifest: url, icons: icons.length + links.length };
  } finally {
    await cdp.detach();
  }
}

// Every icon at its own size on the page's dark and a light background, and the maskable ones
// cut as launchers cut them (circle, rounded square, teardrop), for a person to judge.
export async function shootIcons(browser, root, out) {
  const dir = join(root, 'icons');
  const uri = (f) => 'data:image/png;base64,' + readFileSync(join(dir, f)).toString('base64');
  const files = readdirSync(dir).filter((f) => f.endsWith('.png')).sort((a, b) =>
    pngSize(readFileSync(join(dir, a)))[0] - pngSize(readFileSync(join(dir, b)))[0]);
  const cell = (f, bg) => `<figure style="background:${bg}"><img src="${uri(f)}"><figcaption>${f}</figcaption></figure>`;
  const masks = ['50%', '22%', '50% 50% 50% 12%'];
  const masked = files.filter((f) => f.startsWith('maskable-192'))
    .flatMap((f) => masks.map((r) => `<figure style="background:#888"><img src="${uri(f)}" style="border-radius:${r}"><figcaption>mask ${r}</figcaption></figure>`));
  const html = `<body style="margin:0;padding:16px;background:#202330;font:12px sans-serif;color:#ccd">
    <style>figure{display:inline-flex;flex-direction:column;align-items:center;justify-content:flex-end;margin:6px;padding:10px;vertical-align:bottom}
    img{image-rendering:auto;display:block} figcaption{margin-top:6px}</style>
    <div>${files.map((f) => cell(f, Palette.Bg)).join('')}</div>
    <div>${files.filter((f) => !f.startsWith('maskable')).map((f) => cell(f, '#f2f2f2')).join('')}</div>
    <div>${masked.join('')}</div></body>`;
  const page = await browser.newPage();
  try {
    await page.setViewport({ width: 1500, height: 1500, deviceScaleFactor: 1 });
    await page.setContent(html, { waitUntil: 'load' });
    await page.screenshot({ path: out, fullPage: true });
  } finally {
    await page.close();
  }
  return files.length;
}

// What a first visit downloads, raw and as a server would send it compressed.
export function downloadSizes(root) {
  const all = [];
  const walk = (d) => {
    for (const name of readdirSync(d)) {
      const p = join(d, name);
      if (statSync(p).isDirectory()) walk(p);
      else all.push(p);
    }
  };
  walk(root);
  const sizes = { raw: 0, gzip: 0, brotli: 0, files: {} };
  for (const p of all) {
    const bytes = readFileSync(p);
    const one = {
      raw: bytes.length,
      gzip: gzipSync(bytes, { level: 9 }).length,
      brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    };
    for (const k of ['raw', 'gzip', 'brotli']) sizes[k] += one[k];
    sizes.files[relative(root, p)] = one;
  }
  return sizes;
}

export function writeSizes(sizes, out) {
  const kb = (n) => (n / 1024).toFixed(1).padStart(8);
  const lines = ['file                          raw KiB  gzip KiB  brotli KiB'];
  for (const [f, s] of Object.entries(sizes.files)) lines.push(f.padEnd(28) + kb(s.raw) + '  ' + kb(s.gzip) + '    ' + kb(s.brotli));
  lines.push('all'.padEnd(28) + kb(sizes.raw) + '  ' + kb(sizes.gzip) + '    ' + kb(sizes.brotli));
  writeFileSync(out, lines.join('\n') + '\n');
}
