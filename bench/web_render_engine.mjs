// The page's text box in headless Chromium: the time to draw a text of 5,000 characters (the
// most the box draws) as its art, and to make each download of it, medians of many runs. Given
// two browser builds, the runs alternate between them and the ratio of their medians is given,
// so that a noisy machine weighs on both alike.
//
// Usage: node bench/web_render_engine.mjs [BUILD [OTHER_BUILD]]   (default build-web/)
import { join, resolve } from 'node:path';

import { launchBrowser, startServer } from '../tests/web/web_page.mjs';

const root = resolve(import.meta.dirname, '..');
const builds = process.argv.slice(2).map((b) => resolve(b));
if (builds.length === 0) {
  builds.push(join(root, 'build-web'));
}
const rounds = 15;

// Mixed text as people paste it: Chinese with its punctuation, Latin words, numbers.
const line = '汉字图案是用字符拼成的图画，kitvu makes text art from 16-pixel glyphs 2027。';
const text = line.repeat(Math.ceil(5000 / Array.from(line).length)).slice(0, 5000);

const timings = [
  ['draw, pixels at 80 columns', '--style=pixels\n--width=80', null],
  ['draw, braille at 80 columns', '--style=braille\n--width=80', null],
  ['draw, traditional face', '--style=braille\n--width=80\n--face=traditional', null],
  ['text download', '--style=half\n--width=80', 'text'],
  ['HTML download, rainbow', '--style=half\n--width=80\n--rainbow', 'html'],
  ['SVG download', '--width=80', 'svg'],
  ['PNG download, border and rainbow', '--width=80\n--border\n--rainbow', 'png'],
];

async function openPage(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module._kitvu_render_choices &&
                                   kitvuPage.firstFrameAt > 0);
  // The files each case needs, fetched before the clock runs.
  await page.evaluate(async (wanted) => {
    const box = document.getElementById('render-text');
    const face = document.getElementById('render-face');
    face.value = 'traditional';
    box.value = wanted;
    box.dispatchEvent(new Event('input'));
    while (document.getElementById('render-art').dataset.pending) {
      await new Promise((later) => setTimeout(later, 20));
    }
    face.value = 'as-typed';
    if (kitvuPage.renderFile) {
      await kitvuPage.renderFile('png').catch(() => {});
    }
  }, text);
  return {context, page};
}

// Milliseconds of one case on an open page.
function timeCase(page, options, format) {
  return page.evaluate(async ([wanted, chosen, file]) => {
    const put = (value) => {
      const size = Module.lengthBytesUTF8(value) + 1;
      const at = Module._malloc(size);
      Module.stringToUTF8(value, at, size);
      return at;
    };
    const start = performance.now();
    if (file === null) {
      const strings = [wanted, chosen].map(put);
      // A build that takes the text's length (a NUL in it is drawn, since the narrow glyphs
      // came with the page), or an older one.
      const art = Module._kitvu_render_take_narrow ?
        Module._kitvu_render(strings[0], Module.lengthBytesUTF8(wanted), strings[1]) :
        Module._kitvu_render(...strings);
      strings.forEach((at) => Module._free(at));
      if (!Module.HEAPU8[art]) {
        throw new Error(Module.UTF8ToString(Module._kitvu_render_error()) || 'no art');
      }
    } else {
      for (const [name, value] of chosen.split('\n').map((o) => o.slice(2).split('='))) {
        const control = document.getElementById('render-' + name);
        if (control.type === 'checkbox') {
          control.checked = true;
        } else {
          control.value = value ?? '';
        }
      }
      await kitvuPage.renderFile(file);
    }
    return performance.now() - start;
  }, [text, options, format]);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const browser = await launchBrowser();
const opened = [];
try {
  for (const build of builds) {
    const server = await startServer(build);
    opened.push({build, server, ...(await openPage(browser, server.url))});
  }
  console.log(`text box, ${Array.from(text).length} characters, median of ${rounds} runs (ms)`);
  console.log(['case', ...builds.map((b) => b.replace(root + '/', '')),
               ...(builds.length === 2 ? ['ratio'] : [])].join('\t'));
  for (const [what, options, format] of timings) {
    const runs = opened.map(() => []);
    let supported = opened.map(() => true);
    for (let round = 0; round < rounds; ++round) {
      for (const [i, {page}] of opened.entries()) {
        if (!supported[i]) {
          continue;
        }
        try {
          runs[i].push(await timeCase(page, options, format));
        } catch (error) {
          console.warn(`${what}: ${error.message.split('\n')[0]}`);
          supported[i] = false;  // an older build without the download
        }
      }
    }
    const medians = runs.map((r, i) => supported[i] ? median(r) : NaN);
    const cells = medians.map((m) => Number.isNaN(m) ? '-' : m.toFixed(2));
    if (medians.length === 2) {
      cells.push(Number.isNaN(medians[0] + medians[1]) ? '-' : (medians[0] / medians[1]).toFixed(2));
    }
    console.log([what, ...cells].join('\t'));
  }
} finally {
  for (const {context, server} of opened) {
    await context.close();
    server.stop();
  }
  await browser.close();
}
