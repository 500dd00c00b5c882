// The page on a phone: 390 x 844, touch and no keyboard. The screen and everything else fit
// the page, and the on-screen keys, taps on the strip and the face labels and a swipe over the
// strip make the same file as the keys do in the native program.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { openProgram, runNative, serveAndLaunch } from './web_page.mjs';

const served = serveAndLaunch();

const phone = {viewport: {width: 390, height: 844}, hasTouch: true, isMobile: true,
               deviceScaleFactor: 3};

async function withPhone(use) {
  const program = await openProgram(served.browser, served.server.url, {contextOptions: phone});
  try {
    // A tap on the screen counts as a key, as a key-down does (see openProgram); the listener
    // runs before the page's own.
    await program.page.evaluate(() => {
      document.getElementById('screen').addEventListener(
          'pointerup', () => { kitvuTest.wanted = true; }, true);
    });
    await use(program);
    assert.deepEqual(program.errors, [], 'the page threw');
  } finally {
    await program.context.close();
  }
}

// Where screen pixel (x, y) is in the window, the screen scrolled into view first (the keys
// under it reach below a phone's window).
async function screenPoint(page, x, y) {
  await page.locator('#screen').scrollIntoViewIfNeeded();
  const box = await page.locator('#screen').boundingBox();
  return {x: box.x + (x + 0.5) * box.width / 640, y: box.y + (y + 0.5) * box.height / 480};
}

// Waits until the program has taken the key that `act` gives and waits again. A heavily
// loaded browser may lose a synthetic tap; one that showed nothing in ten seconds is made again.
async function andShown(page, act) {
  const before = await page.evaluate(() => kitvuTest.keysShown);
  const shown = () => page.waitForFunction((count) => kitvuTest.keysShown > count, before,
                                           {timeout: 10000});
  await act();
  if (!(await shown().then(() => true, () => false))) {
    await act();
    await shown();
  }
}

const buttons = {
  Esc: 'Escape', Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown',
  Space: ' ', Enter: 'Enter', F1: 'F1',
};

// One step of the phone's input: an on-screen key ('Left', 'C-z'), a tap on strip glyph
// 'tap:N', on a face label 'face:N' (0 simplified, 1 traditional), a swipe over the strip.
async function step(page, cdp, what) {
  if (buttons[what]) {
    await andShown(page, () => page.tap(`#touch-keys button[data-key="${buttons[what]}"]`));
  } else if (what.startsWith('C-')) {
    await andShown(page, () => page.tap(`#jump-letters button[title="Ctrl+${what[2].toUpperCase()}"]`));
  } else if (what.startsWith('tap:')) {
    const at = await screenPoint(page, 16 * Number(what.slice(4)) + 10, 424);
    await andShown(page, () => page.touchscreen.tap(at.x, at.y));
  } else if (what.startsWith('face:')) {
    const at = await screenPoint(page, Number(what.slice(5)) ? 267 : 229, 390);
    await andShown(page, () => page.touchscreen.tap(at.x, at.y));
  } else if (what === 'swipe-left') {
    const from = await screenPoint(page, 500, 424);
    const to = await screenPoint(page, 200, 424);
    await andShown(page, async () => {
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [from]});
      for (let i = 1; i <= 8; ++i) {
        const at = {x: from.x + (to.x - from.x) * i / 8, y: from.y};
        await cdp.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: [at]});
      }
      await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    });
    // The browser takes a tap that follows a swipe at once for the end of its fling.
    await page.waitForTimeout(500);
  } else {
    throw new Error(`no phone step ${what}`);
  }
}

test('on a phone the screen, the keys and the text box all fit the page', async () => {
  await withPhone(async ({page}) => {
    const layout = await page.evaluate(() => {
      const box = (element) => element.getBoundingClientRect();
      const screen = box(document.getElementById('screen'));
      return {
        screen: {left: screen.left, right: screen.right, top: screen.top, bottom: screen.bottom,
                 width: screen.width, height: screen.height},
        smooth: document.getElementById('screen').classList.contains('smooth'),
        pageWidth: document.documentElement.scrollWidth,
        wideElements: Array.from(document.querySelectorAll('body *'))
            .filter((element) => box(element).right > innerWidth + 0.5 ||
                                 box(element).left < -0.5)
            .map((element) => element.id || element.tagName),
        keys: Array.from(document.querySelectorAll('#touch-keys button'))
            .map((button) => ({width: box(button).width, height: box(button).height})),
      };
    });
    assert.ok(layout.screen.left >= 0 && layout.screen.right <= 390, JSON.stringify(layout.screen));
    assert.ok(layout.screen.top >= 0 && layout.screen.bottom <= 844, 'the whole screen in view');
    assert.ok(layout.screen.width >= 340, `the screen as wide as the page: ${layout.screen.width}`);
    assert.ok(Math.abs(layout.screen.height - layout.screen.width * 0.75) < 1);
    assert.equal(layout.smooth, true, 'below its own size the screen is drawn smoothly');
    assert.equal(layout.pageWidth, 390, 'nothing wider than the page');
    assert.deepEqual(layout.wideElements, []);
    assert.equal(layout.keys.length, 8 + 26);
    for (const key of layout.keys) {
      assert.ok(key.width >= 44 && key.height >= 44, `a key for a finger: ${JSON.stringify(key)}`);
    }
  });
});

test('taps and the on-screen keys alone make the art of 中国 as the keys do', async () => {
  // 中 is glyph 4278: Ctrl+Z starts at 4091, four pages on, place 31 (F); 国 is 1594: Ctrl+G
  // at 1443, three pages on, place 34 (I). On the way every on-screen key is used once.
  const steps = ['C-z', 'Right', 'swipe-left', 'Right', 'Right', 'tap:31', 'C-g', 'Right', 'Right',
                 'Left', 'Right', 'Right', 'tap:34', 'Space', 'face:1', 'Space', 'Down', 'Up',
                 'Down', 'Space', 'Enter', 'tap:0', 'F1', 'Space', 'face:0', 'Esc'];
  const keys = '<C-z><Right><Right><Right><Right>F<C-g><Right><Right><Left><Right><Right>I' +
               '<Space><Right><Space><Down><Up><Down><Space><Enter>a<F1><Space><Left><Esc><Esc>';
  const expected = runNative(keys).files['TEMP.TXT'];
  assert.ok(expected, 'the native program wrote no file');
  await withPhone(async ({page}) => {
    const cdp = await page.context().newCDPSession(page);
    for (const what of steps) {
      await step(page, cdp, what);
    }
    await page.tap('#touch-keys button[data-key="Escape"]');
    await page.waitForFunction(() => !kitvuPage.running);
    const offered = await page.evaluate(() => Array.from(kitvuPage.file.bytes));
    assert.equal(Buffer.from(offered).toString('latin1'), expected.toString('latin1'));
  });
});

// Every control the page shows, with its size: the targets a finger must hit. A checkbox is hit
// through its label, which holds it.
async function targets(page) {
  return page.evaluate(() => {
    const shown = (element) => element.getClientRects().length > 0 &&
                               getComputedStyle(element).visibility !== 'hidden';
    const controls = document.querySelectorAll(
        'button, select, input, textarea, summary, a[href], [tabindex="0"]');
    return Array.from(controls).filter(shown).map((element) => {
      const target = element.type === 'checkbox' ? element.closest('label') : element;
      const box = target.getBoundingClientRect();
      return {what: element.id || element.textContent.trim() || element.tagName,
              width: box.width, height: box.height};
    });
  });
}

for (const [orientation, viewport] of [['portrait', {width: 390, height: 844}],
                                       ['landscape', {width: 844, height: 390}]]) {
  test(`in ${orientation} the screen fits the window and every target takes a finger`, async () => {
    const program = await openProgram(served.browser, served.server.url,
                                      {contextOptions: {...phone, viewport}});
    try {
      const {page} = program;
      await page.waitForFunction(() => kitvuPage.state && kitvuPage.state.step === 120);
      const screen = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return {left: box.left, right: box.right, width: box.width, height: box.height};
      });
      // Scrolled to, the whole screen is in the window, by width and by height.
      assert.ok(screen.left >= 0 && screen.right <= viewport.width &&
                screen.height <= viewport.height && screen.width >= viewport.width / 2,
                `the screen fits the window: ${JSON.stringify(screen)}`);
      const all = await targets(page);
      assert.equal(await page.locator('#strip-glyphs button:visible').count(), 39,
                   'the strip is offered as buttons');
      for (const target of all) {
        assert.ok(target.width >= 44 && target.height >= 44,
                  `a target for a finger: ${JSON.stringify(target)}`);
      }
      if (orientation === 'landscape') {
        // The strip's buttons sit beside the screen, their first row in the window.
        const strip = await page.locator('#strip-glyphs button').first().boundingBox();
        assert.ok(strip.x >= screen.right && strip.y + strip.height <= viewport.height,
                  JSON.stringify(strip));
      }
    } finally {
      await program.context.close();
    }
  });
}

test('the whole job with taps: jump, page, pick, remove, face, a typed name, write, download', async () => {
  // 中 is glyph 4278 (Ctrl+Z, four pages on, place 31: F), 国 1594 (Ctrl+G, three pages on,
  // place 34: I). The name goes through the name field, as a phone's keyboard types it.
  const keys = '<C-z><Right><Right><Right><Right>F<C-g><Right><Right><Right>Ia<F1>' +
               '<Space><Right><Space><Space>ZG.TXT<Enter><Esc>';
  const expected = runNative(keys, ['ZG.TXT']).files['ZG.TXT'];
  assert.ok(expected, 'the native program wrote no file');
  await withPhone(async ({page}) => {
    const said = async () => page.textContent('#status');
    const tapAndWait = async (selector, check) => {
      await page.tap(selector);
      await page.waitForFunction(check);
    };
    const stripAt = (cursor) => `kitvuPage.state.stripCursor === ${cursor}`;
    const jump = (letter) => `#jump-letters button[title="Ctrl+${letter}"]`;
    const key = (name) => `#touch-keys button[data-key="${name}"]`;
    const glyph = (letter) => `#strip-glyphs button[data-letter="${letter}"]`;
    await tapAndWait(jump('Z'), stripAt(4091 + 39));
    for (let page_ = 1; page_ <= 4; ++page_) {
      await tapAndWait(key('ArrowRight'), stripAt(4091 + 39 * (page_ + 1)));
    }
    assert.equal(await page.textContent(`${glyph('F')} .glyph`), '中');
    await tapAndWait(glyph('F'), 'kitvuPage.state.picks === 1');
    assert.match(await said(), /Picked 中, 1 of 5/);
    await tapAndWait(jump('G'), stripAt(1443 + 39));
    for (let page_ = 1; page_ <= 3; ++page_) {
      await tapAndWait(key('ArrowRight'), stripAt(1443 + 39 * (page_ + 1)));
    }
    await tapAndWait(glyph('I'), 'kitvuPage.state.picks === 2');
    assert.match(await said(), /Picked 国, 2 of 5/);
    await tapAndWait(glyph('a'), 'kitvuPage.state.picks === 3');
    await tapAndWait(key('F1'), 'kitvuPage.state.picks === 2');
    assert.match(await said(), /Removed .*, 2 of 5/);
    await tapAndWait(key(' '), 'kitvuPage.state.step === 121');
    assert.match(await said(), /face mode/);
    await tapAndWait(key('ArrowRight'), 'kitvuPage.state.face === 1');
    await tapAndWait(key(' '), 'kitvuPage.state.step === 122');
    await tapAndWait(key(' '), 'kitvuPage.state.step === 123');
    // The name field is there and has the focus, so that the phone's keyboard comes up.
    assert.equal(await page.isVisible('#name-field'), true);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'name-field');
    await page.keyboard.type('ZG.TXT');
    await page.waitForFunction(() => kitvuPage.state.outputName === 'ZG.TXT');
    assert.equal(await page.inputValue('#name-field'), 'ZG.TXT');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => kitvuPage.state.step === 120);
    assert.equal(await page.isVisible('#name-field'), false);
    await page.tap(key('Escape'));
    await page.waitForFunction(() => !kitvuPage.running);
    assert.match(await said(), /wrote ZG\.TXT/);
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.tap('#download-file')]);
    assert.equal(download.suggestedFilename(), 'ZG.TXT');
    assert.deepEqual(readFileSync(await download.path()), expected);
  });
});
