// The browser build, measured in the system's headless Chromium: page load to first frame, key
// to frame, the processor time of an open page left idle for 10 s (Chromium's performance
// metrics) and the size of each file. Run after scripts/web: node bench/web_bench.mjs
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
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

// From the start of navigation to the first frame on the canvas.
async function firstFrames(browser, url) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const {page, context} = await openProgram(browser, url);
    times.push(await page.evaluate(() => kitvuPage.firstFrameAt));
    await context.close();
  }
  return times;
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
    if (!/\.(html|js|css|wasm|data)$/.test(name) || !statSync(join(webBuild, name)).isFile()) {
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
  console.log('page load to first frame:', range(await firstFrames(browser, server.url)));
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
