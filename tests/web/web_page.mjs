// What the browser tests and the benchmark share: the browser build served from a local static
// server, the system's Chromium, keys typed in the program's key notation, the canvas read back,
// and the native program run headless with the same keys for comparison.
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before } from 'node:test';
import { inflateSync } from 'node:zlib';

import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// The browser build ($KITVU_WEB_BUILD, else build-web/) and the native build it took its
// generated files from, whose program is the reference.
export const webBuild = resolve(process.env.KITVU_WEB_BUILD || join(root, 'build-web'));

export function nativeBuild() {
  const cache = readFileSync(join(webBuild, 'CMakeCache.txt'), 'latin1');
  const line = /^KITVU_NATIVE_BUILD:PATH=(.*)$/m.exec(cache);
  return line ? line[1] : join(root, 'build');
}

export const width = 640;
export const height = 480;

// A static server of the build folder on a free port.
export async function startServer(folder = webBuild) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
                       {cwd: folder, stdio: ['ignore', 'pipe', 'pipe']});
  const port = await new Promise((found, failed) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data.toString();
      const serving = /port (\d+)/.exec(said);
      if (serving) {
        found(Number(serving[1]));
      }
    });
    server.on('exit', (code) => failed(new Error(`the static server ended (${code})`)));
  });
  return {url: `http://127.0.0.1:${port}/`, stop: () => server.kill()};
}

// The static server and the browser that the tests of one file share, started before its first
// test and stopped after its last: `served.server` and `served.browser` are there while the
// tests run.
export function serveAndLaunch() {
  const served = {};
  before(async () => {
    served.server = await startServer();
    served.browser = await launchBrowser();
  });
  after(async () => {
    await served.browser?.close();
    served.server?.stop();
  });
  return served;
}

export function launchBrowser() {
  return chromium.launch({executablePath: process.env.KITVU_CHROMIUM || '/usr/bin/chromium',
                          args: ['--no-sandbox']});
}

// A fresh page with the program started: resolves once its first frame is on the canvas.
// `requests` collects every URL the page asks for.
// `initScript`, if given, runs in the page before any of its own scripts.
// `contextOptions` are those of a browser context (a phone's viewport and touch, say).
export async function openProgram(browser, url, {initScript, contextOptions} = {}) {
  const context = await browser.newContext({acceptDownloads: true, ...contextOptions});
  const page = await context.newPage();
  if (initScript) {
    await page.addInitScript(initScript);
  }
  const requests = [];
  const errors = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => errors.push(error));
  await page.goto(url + 'index.html');
  await page.waitForFunction(() => typeof kitvuPage !== 'undefined' && kitvuPage.firstFrameAt > 0);
  // The screen as it is when the program first waits after a key-down, kept for reading
  // back: everything the key did is drawn by then. A window listener in the capture phase runs
  // before the screen's own.
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    window.kitvuTest = {keysShown: 0, wanted: false, pixels: null};
    window.addEventListener('keydown', () => { kitvuTest.wanted = true; }, true);
    kitvuPage.sleepListener = () => {
      if (kitvuTest.wanted) {
        kitvuTest.wanted = false;
        kitvuTest.pixels = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
        kitvuTest.keysShown += 1;
      }
    };
  });
  await page.focus('#screen');
  return {page, context, requests, errors};
}

// The keys of a script in the program's key notation, as names that Playwright presses.
const namedKeys = {
  Esc: 'Escape', Enter: 'Enter', Space: 'Space', Tab: 'Tab', BS: 'Backspace', Del: 'Delete',
  Ins: 'Insert', Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Left: 'ArrowLeft',
  Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', lt: '<',
};

export function browserKeys(script) {
  const keys = [];
  for (let i = 0; i < script.length;) {
    if (script[i] === '<') {
      const close = script.indexOf('>', i);
      const name = script.slice(i + 1, close);
      i = close + 1;
      if (namedKeys[name]) {
        keys.push(namedKeys[name]);
      } else if (/^F([1-9]|1[0-2])$/.test(name)) {
        keys.push(name);
      } else if (/^C-[a-z]$/.test(name)) {
        keys.push('Control+' + name[2]);
      } else {
        throw new Error(`no browser key for <${name}>`);
      }
    } else {
      keys.push(script[i]);
      i += 1;
    }
  }
  return keys;
}

// Presses the keys one at a time, each once the program has shown the one before and waits.
// After Esc in the main mode the program ends instead: `untilEnd` waits for that.
export async function typeKeys(page, script, {untilEnd = false} = {}) {
  const keys = browserKeys(script);
  for (let k = 0; k < keys.length; ++k) {
    const before = await page.evaluate(() => kitvuTest.keysShown);
    await page.keyboard.press(keys[k]);
    if (untilEnd && k === keys.length - 1) {
      await page.waitForFunction(() => !kitvuPage.running);
    } else {
      await page.waitForFunction((count) => kitvuTest.keysShown > count, before);
    }
  }
}

// The canvas as the program showed it after the last key, one byte per pixel, 0 or 1.
export async function keyScreenPixels(page) {
  const packed = await page.evaluate(() => {
    const rgba = kitvuTest.pixels;
    let bits = '';
    for (let i = 0; i < rgba.length; i += 4) {
      bits += rgba[i] > 127 ? '1' : '0';
    }
    return bits;
  });
  return Uint8Array.from(packed, (bit) => bit === '1' ? 1 : 0);
}

// The pixels of an 8-bit grey or RGB PNG as 0 or 1 (lit when the first channel is over half).
export function readPngPixels(path) {
  const file = readFileSync(path);
  let at = 8;
  let pngWidth = 0;
  let pngHeight = 0;
  let channels = 1;
  const data = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const body = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      pngWidth = body.readUInt32BE(0);
      pngHeight = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) {
        throw new Error(`${path}: only 8-bit, non-interlaced pictures are read`);
      }
      channels = {0: 1, 2: 3}[body[9]];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = pngWidth * channels;
  const rows = new Uint8Array(stride * pngHeight);
  for (let y = 0; y < pngHeight; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const paeth = () => {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      };
      const predicted = [0, left, up, (left + up) >> 1, filter === 4 ? paeth() : 0][filter];
      rows[y * stride + x] = (value + predicted) & 0xFF;
    }
  }
  const pixels = new Uint8Array(pngWidth * pngHeight);
  for (let i = 0; i < pixels.length; ++i) {
    pixels[i] = rows[i * channels] > 127 ? 1 : 0;
  }
  return {width: pngWidth, height: pngHeight, pixels};
}

// The native program, headless, with the same keys, in a folder of its own that holds the
// font: its screenshot at the end and the bytes of the files it wrote.
export function runNative(script, writtenNames = ['TEMP.TXT']) {
  const folder = mkdtempSync(join(tmpdir(), 'kitvu-web-test-'));
  try {
    const build = nativeBuild();
    symlinkSync(join(build, 'kitvu.fnt'), join(folder, 'kitvu.fnt'));
    const run = spawnSync(join(build, 'kitvu'),
                          ['--display=none', `--keys=${script}`, '--screenshot=screen.png'],
                          {cwd: folder, stdio: ['ignore', 'pipe', 'pipe']});
    if (run.status !== 0) {
      throw new Error(`native kitvu ended with ${run.status}: ${run.stderr}`);
    }
    const files = {};
    for (const name of writtenNames) {
      const path = join(folder, name);
      files[name] = existsSync(path) ? readFileSync(path) : null;
    }
    return {screen: readPngPixels(join(folder, 'screen.png')), files};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// "" when the two pictures are the same, else how they differ.
export function pixelDifference(actual, expected) {
  let count = 0;
  let first = -1;
  for (let i = 0; i < expected.length; ++i) {
    if (actual[i] !== expected[i]) {
      count += 1;
      if (first < 0) {
        first = i;
      }
    }
  }
  if (actual.length !== expected.length) {
    return `${actual.length} pixels where ${expected.length} were expected`;
  }
  return count === 0 ? ''
      : `${count} pixels differ, the first at x = ${first % width}, y = ${Math.floor(first / width)}`;
}
