// The browser build, measured in the system's headless Chromium: what the first load fetches
// (bytes, gzipped, requests), page load to first frame served locally and over a slow 4G link,
// key to frame, the text box's time per key with 5,000 characters in it, the processor time of
// an open page left idle for 10 s (Chromium's performance metrics) and the size of each file.
// Run after scripts/web: node bench/web_bench.mjs
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launchBrowser, openProgram, startServer, webBuild } from '../tests/web/web_page.mjs';

const loads = 7;
const keyRounds = 10;
const idleSeconds = 10;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function range(values) {
  return `median ${median(values).toFixed(2)} ms (${Math.min(...values).toFixed(2)}` +
      `..${Math.max(...values).toFixed(2)}, n = ${values.length})`;
}

// From the start of navigation to the first frame on the canvas; `network`, if given, is a
// link that Chromium emulates (Network.emulateNetworkConditions).
async function firstFrames(browser, url, network, rounds = loads) {
  const times = [];
  for (let i = 0; i < rounds; ++i) {
    const context = await browser.newContext({serviceWorkers: 'block'});
    const page = await context.newPage();
    if (network) {
      const session = await context.newCDPSession(page);
      await session.send('Network.enable');
      await session.send('Network.emulateNetworkConditions', {offline: false, ...network});
    }
    await page.goto(url + 'index.html');
    await page.waitForFunction(() => typeof kitvuPage !== 'undefined' && kitvuPage.firstFrameAt > 0,
                               null, {timeout: 120000});
    times.push(await page.evaluate(() => kitvuPage.firstFrameAt));
    await context.close();
  }
  return times;
}

// Lighthouse's slow 4G: 150 ms round trips, 1.6 Mbit/s down, 750 kbit/s up.
const slow4G = {latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8};

// A static server of the build folder that compresses as a web host does (gzip, every file),
// for the load over an emulated link; the tests' server sends the files as they are.
function startGzipServer() {
  const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript',
                 '.css': 'text/css', '.wasm': 'application/wasm', '.png': 'image/png',
                 '.webmanifest': 'application/manifest+json'};
  const cache = new Map();
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname.slice(1)) ||
                 'index.html';
    try {
      if (!cache.has(name)) {
        cache.set(name, gzipSync(readFileSync(join(webBuild, name)), {level: 9}));
      }
      response.writeHead(200, {'Content-Type': types[extname(name)] || 'application/octet-stream',
                               'Content-Encoding': 'gzip'});
      response.end(cache.get(name));
    } catch (error) {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((listening) => server.listen(0, '127.0.0.1', () => listening({
    url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close()})));
}

// What a first visit fetches until the program's first frame and the text box's first art.
async function firstLoad(browser, url) {
  const context = await browser.newContext({serviceWorkers: 'block'});
  const page = await context.newPage();
  const bodies = [];
  page.on('response', (response) => bodies.push(
      response.body().then((body) => [response.url().slice(url.length), body],
                           () => [response.url(), Buffer.alloc(0)])));
  await page.goto(url + 'index.html');
  await page.waitForFunction(() => typeof kitvuPage !== 'undefined' && kitvuPage.state !== null);
  await page.waitForTimeout(300);
  await context.close();
  const files = await Promise.all(bodies);
  const lines = files.map(([name, body]) => `  ${name.padEnd(22)} ${String(body.length).padStart(8)} ` +
                          `bytes, ${String(gzipSync(body, {level: 9}).length).padStart(7)} gzipped`);
  const bytes = files.reduce((sum, [, body]) => sum + body.length, 0);
  const gzipped = files.reduce((sum, [, body]) => sum + gzipSync(body, {level: 9}).length, 0);
  return `${files.length} requests, ${bytes} bytes, ${gzipped} gzipped\n${lines.join('\n')}`;
}

// From a key-down in the text box holding 5,000 characters to its art drawn again, and to the
// next animation frame; a character typed and taken back in turn.
async function textBoxKeys(browser, url) {
  const {page, context} = await openProgram(browser, url);
  await page.fill('#render-text', '汉字图案制作 Hello, world! '.repeat(250).slice(0, 4999));
  await page.evaluate(() => {
    window.kitvuBench = {pressedAt: 0, drawn: [], painted: []};
    const box = document.getElementById('render-text');
    box.addEventListener('keydown', (event) => { kitvuBench.pressedAt = event.timeStamp; });
    // After the page's own listener, which draws the art.
    box.addEventListener('input', () => {
      const pressedAt = kitvuBench.pressedAt;
      kitvuBench.drawn.push(performance.now() - pressedAt);
      requestAnimationFrame(() => kitvuBench.painted.push(performance.now() - pressedAt));
    });
  });
  await page.focus('#render-text');
  for (let round = 0; round < keyRounds; ++round) {
    for (const key of ['a', 'Backspace']) {
      const before = await page.evaluate(() => kitvuBench.painted.length);
      await page.keyboard.press(key);
      await page.waitForFunction((count) => kitvuBench.painted.length > count, before);
    }
  }
  const result = await page.evaluate(() => kitvuBench);
  await context.close();
  return result;
}

// From a key-down (its event time) to the end of the frame it caused, and to the next
// animation frame, when the browser paints it.
async function keyToFrame(browser, url, keys) {
  const {page, context} = await openProgram(browser, url);
  await page.evaluate(() => {
    window.kitvuBench = {pressedAt: 0, drawn: [], painted: []};
    window.addEventListener('keydown', (event) => { kitvuBench.pressedAt = event.timeStamp; },
                            true);
    kitvuPage.frameListener = () => {
      if (kitvuBench.pressedAt) {
        const pressedAt = kitvuBench.pressedAt;
        kitvuBench.pressedAt = 0;
        kitvuBench.drawn.push(performance.now() - pressedAt);
        requestAnimationFrame(() => kitvuBench.painted.push(performance.now() - pressedAt));
      }
    };
  });
  for (let round = 0; round < keyRounds; ++round) {
    for (const key of keys) {
      const before = await page.evaluate(() => kitvuBench.painted.length);
      await page.keyboard.press(key);
      await page.waitForFunction((count) => kitvuBench.painted.length > count, before);
    }
  }
  const result = await page.evaluate(() => kitvuBench);
  await context.close();
  return result;
}

// For comparison: a canvas alone, and one whose script blinks the program's box rows as the
// program does (22 rows put every 0.3 s), so that what the program adds to the blink shows.
const blankCanvas = '<canvas width="640" height="480"></canvas>';
const blinkingCanvas = `<canvas id="c" width="640" height="480"></canvas><script>
  const context = c.getContext('2d', {alpha: false});
  const image = context.createImageData(640, 480);
  let on = 0;
  setInterval(() => {
    on ^= 1;
    image.data.fill(on ? 255 : 0, 380 * 2560, 402 * 2560);
    context.putImageData(image, 0, 0, 0, 380, 640, 22);
  }, 300);
</script>`;

async function idleProcessorTime(browser, url, content) {
  let page;
  let context;
  if (!content) {
    ({page, context} = await openProgram(browser, url));
  } else {
    context = await browser.newContext();
    page = await context.newPage();
    await page.setContent(content);
  }
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable');
  const metric = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return Object.fromEntries(metrics.map(({name, value}) => [name, value]));
  };
  const start = await metric();
  await page.waitForTimeout(idleSeconds * 1000);
  const end = await metric();
  await context.close();
  const elapsed = end.Timestamp - start.Timestamp;
  const share = (name) => (100 * (end[name] - start[name]) / elapsed).toFixed(2) + ' %';
  return `main-thread tasks ${share('TaskDuration')}, script ${share('ScriptDuration')}, ` +
      `renderer process ${share('ProcessTime')} over ${elapsed.toFixed(1)} s`;
}

function fileSizes() {
  const lines = [];
  let total = 0;
  let totalGzip = 0;
  for (const name of readdirSync(webBuild).sort()) {
    if (!/\.(html|js|css|wasm|pack|glyphs|png|webmanifest)$/.test(name) ||
        !statSync(join(webBuild, name)).isFile()) {
      continue;
    }
    const bytes = readFileSync(join(webBuild, name));
    const gzipped = gzipSync(bytes, {level: 9}).length;
    total += bytes.length;
    totalGzip += gzipped;
    lines.push(`  ${name.padEnd(16)} ${String(bytes.length).padStart(8)} bytes, ` +
               `${String(gzipped).padStart(7)} gzipped`);
  }
  lines.push(`  ${'all'.padEnd(16)} ${String(total).padStart(8)} bytes, ` +
             `${String(totalGzip).padStart(7)} gzipped`);
  return lines.join('\n');
}

const server = await startServer();
const browser = await launchBrowser();
try {
  console.log(`kitvu in ${browser.version() ? 'Chromium ' + browser.version() : 'Chromium'}, ` +
              'headless');
  console.log('first load:', await firstLoad(browser, server.url));
  console.log('page load to first frame, local:', range(await firstFrames(browser, server.url)));
  const gzipServer = await startGzipServer();
  try {
    console.log('page load to first frame, gzip over slow 4G (150 ms, 1.6 Mbit/s):',
                range(await firstFrames(browser, gzipServer.url, slow4G, 3)));
  } finally {
    gzipServer.stop();
  }
  const typed = await textBoxKeys(browser, server.url);
  console.log(`text box key with 5,000 characters: drawn ${range(typed.drawn)}`);
  console.log(`  to the next animation frame: ${range(typed.painted)}`);
  for (const [what, keys] of [['strip page (Right, Left)', ['ArrowRight', 'ArrowLeft']],
                              ['pick and remove (a, F1)', ['a', 'F1']]]) {
    const {drawn, painted} = await keyToFrame(browser, server.url, keys);
    console.log(`key to frame, ${what}: drawn ${range(drawn)}`);
    console.log(`  to the next animation frame: ${range(painted)}`);
  }
  console.log(`idle ${idleSeconds} s, the program waiting for a key:`,
              await idleProcessorTime(browser, server.url, null));
  console.log(`idle ${idleSeconds} s, a page that only blinks the same rows:`,
              await idleProcessorTime(browser, server.url, blinkingCanvas));
  console.log(`idle ${idleSeconds} s, a blank page with a canvas:`,
              await idleProcessorTime(browser, server.url, blankCanvas));
  console.log('files of build-web/:\n' + fileSizes());
} finally {
  await browser.close();
  server.stop();
}
