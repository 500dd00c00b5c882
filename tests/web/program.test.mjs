// The interactive program in the browser: the same screen and the same file as the native
// program for the same keys, nothing offered after a lone Esc, nothing fetched after load.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, describe, test } from 'node:test';

import { height, keyScreenPixels, nativeBuild, openProgram, pixelDifference, runNative,
         serveAndLaunch, typeKeys, width } from './web_page.mjs';

const served = serveAndLaunch();

// Runs the keys on a fresh page; the page is closed when `use` is done with it.
async function withProgram(use) {
  const program = await openProgram(served.browser, served.server.url);
  try {
    await use(program);
    assert.deepEqual(program.errors, [], 'the page threw');
  } finally {
    await program.context.close();
  }
}

describe('the screen after a key shows what the native program shows after it', () => {
  const scripts = [
    ['three picks', 'abc'],
    ['paging right and left, then capitals', '<Right><Right><Right><Left>AM'],
    ['a jump to H, picks and a removed pick', '<C-h>abcd<F1>'],
    ['a jump to N, which the browser keeps for itself outside the page', '<C-n>a'],
    ['the face selector on the traditional face', '<C-z>ab<Space><Right>'],
    ['the symbol selector after stepping the symbol', 'a<Space><Space><Down><Down><Down>'],
    ['the name entry with a name typed', 'a<Space><Space><Space>ART.TXT'],
    ['back in the main mode from the name entry, the new face and symbol used', 'a<Space><Right><Space><Up><Space><Enter>b'],
  ];
  for (const [what, script] of scripts) {
    test(what, async () => {
      const native = runNative(script);
      assert.equal(native.screen.width, width);
      assert.equal(native.screen.height, height);
      await withProgram(async ({page}) => {
        await typeKeys(page, script);
        assert.equal(pixelDifference(await keyScreenPixels(page), native.screen.pixels), '');
      });
    });
  }
});

describe('after Esc the page offers the file the native program writes', () => {
  const runs = [
    ['TEMP.TXT', 'three picks', '<C-h>abc<Esc>'],
    ['TEMP.TXT', 'five picks in the traditional face', '<C-s>ab<Space><Right>cde<Esc>'],
    ['ART.TXT', 'a name of its own and another symbol',
     'a<Space><Space><Down><Space>ART.TXT<Enter>b<Esc>'],
  ];
  for (const [name, what, script] of runs) {
    test(`${what}: ${name}`, async () => {
      const expected = runNative(script, [name]).files[name];
      assert.ok(expected, `the native program wrote no ${name}`);
      await withProgram(async ({page}) => {
        await typeKeys(page, script, {untilEnd: true});
        assert.equal(await page.textContent('#result-name'), name);
        const offered = await page.evaluate(() => Array.from(kitvuPage.file.bytes));
        assert.deepEqual(Buffer.from(offered), expected);

        const [download] = await Promise.all([page.waitForEvent('download'),
                                              page.click('#download-file')]);
        assert.equal(download.suggestedFilename(), name);
        assert.deepEqual(readFileSync(await download.path()), expected);
      });
    });
  }
});

describe('a run that picks nothing offers no file', () => {
  test('a lone Esc', async () => {
    await withProgram(async ({page}) => {
      await typeKeys(page, '<Esc>', {untilEnd: true});
      assert.equal(await page.evaluate(() => kitvuPage.file), null);
      assert.equal(await page.isVisible('#result-none'), true);
      assert.equal(await page.isVisible('#download-file'), false);
    });
  });

  test('a lone Esc when run again after a run that wrote a file', async () => {
    await withProgram(async ({page}) => {
      await typeKeys(page, 'ab<Esc>', {untilEnd: true});
      assert.notEqual(await page.evaluate(() => kitvuPage.file), null);
      await page.click('#run-again');
      await page.waitForFunction(() => kitvuPage.running);
      await typeKeys(page, '<Esc>', {untilEnd: true});
      assert.equal(await page.evaluate(() => kitvuPage.file), null);
      assert.equal(await page.isVisible('#download-file'), false);
    });
  });
});

// Types the keys of a run that ends at its last key (Esc), with or without an error report:
// the report's "Hit any key" wait is answered.
async function typeUntilEnd(page, script) {
  await typeKeys(page, script.slice(0, script.lastIndexOf('<Esc>')));
  const before = await page.evaluate(() => kitvuTest.keysShown);
  await page.keyboard.press('Escape');
  await page.waitForFunction((count) => !kitvuPage.running || kitvuTest.keysShown > count, before);
  if (await page.evaluate(() => kitvuPage.running)) {
    await page.keyboard.press('Space');
    await page.waitForFunction(() => !kitvuPage.running);
  }
}

describe('an output name that leads to the page\'s own files keeps them', () => {
  for (const device of ['/dev/null', '/dev/tty', '/dev/stdout']) {
    test(`${device} stays a device`, async () => {
      await withProgram(async ({page}) => {
        await typeUntilEnd(page, `a<Space><Space><Space>${device}<Enter><Esc>`);
        assert.equal(await page.evaluate((path) => Module.FS.isChrdev(Module.FS.stat(path).mode),
                                         device), true);
        assert.equal(await page.evaluate(() => kitvuPage.file), null);
      });
    });
  }

  test('the font, by any name, is the font of the next run', async () => {
    const font = readFileSync(join(nativeBuild(), 'kitvu.fnt'));
    await withProgram(async ({page}) => {
      for (const name of ['../kitvu.fnt', '/kitvu.fnt']) {
        await typeUntilEnd(page, `a<Space><Space><Space>${name}<Enter><Esc>`);
        const kept = await page.evaluate(() => Array.from(Module.FS.readFile('/kitvu.fnt')));
        assert.deepEqual(Buffer.from(kept), font, name);
        await page.click('#run-again');
        await page.waitForFunction(() => kitvuPage.running);
      }
    });
  });
});

test('run again starts the program anew and offers that run\'s file', async () => {
  const script = '<C-x>ba<Esc>';
  const expected = runNative(script).files['TEMP.TXT'];
  await withProgram(async ({page}) => {
    await typeKeys(page, 'abcde<Esc>', {untilEnd: true});
    await page.click('#run-again');
    await page.waitForFunction(() => kitvuPage.running);
    await page.focus('#screen');
    await typeKeys(page, script, {untilEnd: true});
    const offered = await page.evaluate(() => Array.from(kitvuPage.file.bytes));
    assert.deepEqual(Buffer.from(offered), expected);
  });
});

test('the page fetches nothing once it has loaded', async () => {
  await withProgram(async ({page, requests}) => {
    const loaded = requests.length;
    await typeKeys(page, 'ab<Space><Right><Space><Space>X<Enter>c<Esc>', {untilEnd: true});
    await page.click('#run-again');
    await page.waitForFunction(() => kitvuPage.running);
    await page.waitForTimeout(300);
    assert.deepEqual(requests.slice(loaded), []);
    // Everything it loaded came from the one static folder.
    for (const url of requests) {
      assert.ok(url.startsWith(served.server.url) || url.startsWith('data:'), url);
    }
  });
});

test('the screen is scaled by whole factors, centred, with crisp pixels', async () => {
  await withProgram(async ({page}) => {
    for (const [viewport, scale] of [[{width: 800, height: 700}, 1],
                                     [{width: 1400, height: 1200}, 2],
                                     [{width: 2100, height: 1650}, 3]]) {
      await page.setViewportSize(viewport);
      // The page fits the screen on its resize event, which comes after the new size.
      await page.waitForFunction(
          (expected) => document.getElementById('screen').getBoundingClientRect().width === expected,
          640 * scale, {timeout: 5000}).catch(() => {});
      const shown = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        return {width: box.width, height: box.height, left: box.left,
                right: document.documentElement.clientWidth - box.right,
                rendering: getComputedStyle(canvas).imageRendering};
      });
      assert.equal(shown.width, 640 * scale, `width at ${viewport.width} x ${viewport.height}`);
      assert.equal(shown.height, 480 * scale);
      assert.ok(Math.abs(shown.left - shown.right) <= 1, `centred: ${shown.left}, ${shown.right}`);
      assert.equal(shown.rendering, 'pixelated');
    }
  });
});

test('the bell sounds a tone for each refused key and for none other', async () => {
  await withProgram(async ({page}) => {
    await page.evaluate(() => {
      window.kitvuBells = 0;
      const before = Module.onKitvuBell;
      Module.onKitvuBell = () => { kitvuBells += 1; if (before) before(); };
    });
    // "1" and Down mean nothing in the main mode: each rings once; a pick does not ring.
    await typeKeys(page, '1<Down>a');
    assert.equal(await page.evaluate(() => kitvuBells), 2);
    assert.equal(await page.evaluate(() => Module.kitvuAudio instanceof AudioContext), true);
  });
});

test('Copy puts the text box\'s art on the clipboard', async () => {
  await withProgram(async ({page, context}) => {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: new URL(served.server.url).origin});
    await page.fill('#render-text', '字');
    await page.click('#render-copy');
    await page.waitForFunction(() => document.getElementById('render-copied').textContent !== '');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, await page.textContent('#render-art'));
    assert.match(copied, /\+/);
  });
});

test('the canvas is given only the rows that changed', async () => {
  // Every putImageData call's rows, recorded before the page's own scripts run.
  const initScript = () => {
    window.kitvuPuts = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(...args) {
      kitvuPuts.push(args.length >= 7 ? [args[4], args[6]] : [0, this.canvas.height]);
      return put.apply(this, args);
    };
  };
  const program = await openProgram(served.browser, served.server.url, {initScript});
  try {
    const {page} = program;
    // The first frame draws the whole screen.
    const first = await page.evaluate(() => kitvuPuts[0]);
    assert.deepEqual(first, [0, 480]);
    // A blink toggles the main box only: the rows of text row 25 that it spans.
    await page.evaluate(() => { kitvuPuts = []; });
    await page.waitForFunction(() => kitvuPuts.length >= 2);
    for (const [y, rows] of await page.evaluate(() => kitvuPuts)) {
      assert.ok(y >= 380 && y + rows <= 402, `a blink put rows ${y}..${y + rows - 1}`);
    }
    // A pick changes rows of the preview (text rows 5 to 20) and the box's, nothing else.
    await typeKeys(page, '<C-h>');
    await page.evaluate(() => { kitvuPuts = []; });
    await typeKeys(page, 'a');
    const puts = await page.evaluate(() => kitvuPuts);
    assert.ok(puts.length > 0);
    for (const [y, rows] of puts) {
      const inPreview = y >= 64 && y + rows <= 320;
      const inBox = y >= 380 && y + rows <= 402;
      assert.ok(inPreview || inBox, `a pick put rows ${y}..${y + rows - 1}`);
    }
  } finally {
    await program.context.close();
  }
});

test('clicks on strip glyphs and the wheel over the strip write what their keys write', async () => {
  const expected = runNative('au<Right>M<Esc>').files['TEMP.TXT'];
  await withProgram(async ({page}) => {
    // A click or a wheel turn counts as a key, as a key-down does (see openProgram).
    await page.evaluate(() => {
      for (const type of ['pointerdown', 'wheel']) {
        document.getElementById('screen').addEventListener(
            type, () => { kitvuTest.wanted = true; }, true);
      }
    });
    const box = await page.locator('#screen').boundingBox();
    const at = (x, y) => [box.x + (x + 0.5) * box.width / 640, box.y + (y + 0.5) * box.height / 480];
    const shown = async (act) => {
      const before = await page.evaluate(() => kitvuTest.keysShown);
      await act();
      await page.waitForFunction((count) => kitvuTest.keysShown > count, before);
    };
    await shown(() => page.mouse.click(...at(2, 416)));         // glyph a, its corner
    await shown(() => page.mouse.click(...at(16 * 20 + 10, 440)));  // the letter u
    await page.mouse.move(...at(300, 424));
    // The next page. A busy browser may lose a synthetic wheel turn, which then shows nothing:
    // the strip is watched, and a turn that changed nothing is made once more.
    const strip = () => page.evaluate(() => Array.from(
        document.getElementById('screen').getContext('2d').getImageData(0, 416, 640, 16).data)
        .join(','));
    const stripBefore = await strip();
    await shown(() => page.mouse.wheel(0, 120));
    const paged = () => page.waitForFunction((before) => Array.from(
        document.getElementById('screen').getContext('2d').getImageData(0, 416, 640, 16).data)
        .join(',') !== before, stripBefore, {timeout: 3000}).then(() => true, () => false);
    if (!(await paged())) {
      await page.waitForTimeout(300);  // past the pause that makes a turn a new one
      await shown(() => page.mouse.wheel(0, 120));
      assert.ok(await paged(), 'the wheel over the strip pages it');
    }
    await shown(() => page.mouse.click(...at(16 * 38 + 17, 431)));  // glyph M, its corner
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !kitvuPage.running);
    const offered = await page.evaluate(() => Array.from(kitvuPage.file.bytes));
    assert.deepEqual(Buffer.from(offered), expected);
  });
});
