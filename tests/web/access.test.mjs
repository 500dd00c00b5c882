// The page for a keyboard and a screen reader: Tab always moves on, the screen leaves the
// browser its own keys, axe-core finds nothing to report in either colour scheme, and what the
// program and the text box do is said in words.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import { nativeBuild, openProgram, serveAndLaunch, typeKeys } from './web_page.mjs';

const axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const served = serveAndLaunch();

async function withProgram(use, options) {
  const program = await openProgram(served.browser, served.server.url, options);
  try {
    await program.page.waitForFunction(() => kitvuPage.state && kitvuPage.state.step === 120);
    await use(program);
    assert.deepEqual(program.errors, [], 'the page threw');
  } finally {
    await program.context.close();
  }
}

test('Tab and Shift+Tab move the focus out of the screen, the program getting no key', async () => {
  await withProgram(async ({page}) => {
    const focused = () => page.evaluate(() => document.activeElement.id ||
                                              document.activeElement.textContent.trim());
    await page.focus('#screen');
    await page.keyboard.press('Tab');
    assert.notEqual(await focused(), 'screen');
    await page.focus('#screen');
    await page.keyboard.press('Shift+Tab');
    assert.notEqual(await focused(), 'screen');
    // Tab comes back to it too, and then the keys go to the program again.
    await page.focus('#screen');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'screen');
    await typeKeys(page, 'a');
    assert.equal(await page.evaluate(() => kitvuPage.state.picks), 1);
  });
});

test('the screen takes the program\'s keys and leaves the browser its own', async () => {
  await withProgram(async ({page}) => {
    const taken = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const press = (key, code, modifiers = {}) => !canvas.dispatchEvent(new KeyboardEvent(
          'keydown', {key, code, bubbles: true, cancelable: true, ...modifiers}));
      return {
        'a': press('a', 'KeyA'),
        'Left': press('ArrowLeft', 'ArrowLeft'),
        'F1': press('F1', 'F1'),
        'Ctrl+Z': press('z', 'KeyZ', {ctrlKey: true}),
        'Tab': press('Tab', 'Tab'),
        'Shift+Tab': press('Tab', 'Tab', {shiftKey: true}),
        'F5': press('F5', 'F5'),
        'Ctrl+R': press('r', 'KeyR', {ctrlKey: true}),
        'Ctrl+F': press('f', 'KeyF', {ctrlKey: true}),
        'Ctrl+L': press('l', 'KeyL', {ctrlKey: true}),
        'F12': press('F12', 'F12'),
        'Ctrl+Shift+I': press('I', 'KeyI', {ctrlKey: true, shiftKey: true}),
      };
    });
    assert.deepEqual(taken, {
      'a': true, 'Left': true, 'F1': true, 'Ctrl+Z': true, 'Tab': false, 'Shift+Tab': false,
      'F5': false, 'Ctrl+R': false, 'Ctrl+F': false, 'Ctrl+L': false, 'F12': false,
      'Ctrl+Shift+I': false,
    });
    // The jump keys under the screen still send Ctrl+F, Ctrl+L and Ctrl+R to the program.
    for (const letter of 'FLR') {
      const before = await page.evaluate(() => kitvuPage.state.stripCursor);
      await page.click(`#jump-letters button[title="Ctrl+${letter}"]`);
      await page.waitForFunction((cursor) => kitvuPage.state.stripCursor !== cursor, before);
    }
  });
});

async function axeViolations(page) {
  await page.addScriptTag({path: axePath});
  const found = await page.evaluate(async () => (await axe.run(document)).violations.map(
      (violation) => `${violation.id}: ${violation.nodes.map((node) => node.target).join(', ')}`));
  return found;
}

for (const colorScheme of ['light', 'dark']) {
  test(`axe-core reports no violation, in the ${colorScheme} scheme`, async () => {
    await withProgram(async ({page}) => {
      assert.deepEqual(await axeViolations(page), [], 'on load');
      // A face, a name entry, an invalid choice and a written file show other parts.
      await page.fill('#render-width', '-3');
      await page.focus('#screen');
      await typeKeys(page, 'ab<Space><Space><Space>');
      assert.deepEqual(await axeViolations(page), [], 'in the name mode, with an error');
      await typeKeys(page, '<Enter><Esc>', {untilEnd: true});
      assert.deepEqual(await axeViolations(page), [], 'with the written file');
    }, {contextOptions: {colorScheme}});
  });
}

test('the page follows the system\'s colour scheme', async () => {
  for (const colorScheme of ['light', 'dark']) {
    await withProgram(async ({page}) => {
      const colours = await page.evaluate(() => ({
        scheme: getComputedStyle(document.documentElement).colorScheme,
        background: getComputedStyle(document.body).backgroundColor,
      }));
      assert.equal(colours.scheme, 'light dark');
      const [r] = colours.background.match(/\d+/g).map(Number);
      assert.equal(r > 128, colorScheme === 'light', colours.background);
    }, {contextOptions: {colorScheme}});
  }
});

test('the live region says what the program did, and the file it wrote', async () => {
  await withProgram(async ({page}) => {
    const said = () => page.textContent('#status');
    await typeKeys(page, '<C-z><Right><Right><Right><Right>F');
    assert.match(await said(), /^Picked 中, 1 of 5\.$/);
    await typeKeys(page, '<F1>');
    assert.match(await said(), /^Removed 中, 0 of 5\.$/);
    await typeKeys(page, 'F<Space>');
    assert.match(await said(), /face mode/);
    await typeKeys(page, '<Right>');
    assert.match(await said(), /traditional face/);
    await typeKeys(page, '<Space><Space>');
    assert.match(await said(), /name mode/);
    await typeKeys(page, 'Z.TXT<Enter>');
    assert.match(await said(), /main mode.*The output name is Z\.TXT/);
    await typeKeys(page, '<Esc>', {untilEnd: true});
    assert.match(await said(), /wrote Z\.TXT \(\d+ bytes\)/);
    assert.equal(await page.getAttribute('#status', 'role'), 'status');
  });
});

function nativeRender(text, args) {
  const build = nativeBuild();
  return spawnSync(join(build, 'kitvu'), ['render', ...args, `--font=${join(build, 'kitvu.fnt')}`],
                   {input: Buffer.from(text, 'utf8')});
}

test('the text box: its art has a text alternative, an invalid choice leaves no art to take', async () => {
  await withProgram(async ({page}) => {
    await page.fill('#render-text', '你好');
    assert.equal(await page.getAttribute('#render-art', 'role'), 'img');
    assert.equal(await page.getAttribute('#render-art', 'aria-label'), 'The art of: 你好');
    assert.equal(await page.isEnabled('#render-copy'), true);
    await page.fill('#render-width', '-3');
    assert.equal(await page.textContent('#render-art'), '');
    assert.equal(await page.isEnabled('#render-copy'), false);
    assert.equal(await page.isEnabled('#render-download'), false);
    const message = nativeRender('你好', ['--width=-3']).stderr.toString().trim();
    assert.ok(message.length > 0);
    assert.match(await page.textContent('#render-missing'), /width/);
    await page.fill('#render-width', '80');
    assert.equal(await page.isEnabled('#render-download'), true);
    assert.notEqual(await page.textContent('#render-art'), '');
  });
});

test('a NUL is drawn as kitvu render draws it, and invisible characters are named by code', async () => {
  await withProgram(async ({page}) => {
    const text = 'a\u0000b\u200Bc';
    await page.fill('#render-width', '80');
    await page.evaluate((value) => {
      const box = document.getElementById('render-text');
      box.value = value;
      box.dispatchEvent(new Event('input'));
    }, text);
    await page.waitForFunction(() => !document.getElementById('render-art').dataset.pending);
    const native = nativeRender(text, ['--width=80']);
    assert.equal(await page.textContent('#render-art'), native.stdout.toString('utf8'));
    const note = await page.textContent('#render-missing');
    assert.match(note, /U\+0000/);
    assert.doesNotMatch(note, /\u0000/);
  });
});

test('the text box holds 5,000 characters and says so', async () => {
  await withProgram(async ({page}) => {
    assert.equal(await page.getAttribute('#render-text', 'maxlength'), '5000');
    await page.focus('#render-text');
    await page.fill('#render-text', '');
    await page.keyboard.insertText('字'.repeat(6000));
    assert.equal((await page.inputValue('#render-text')).length, 5000);
    assert.equal(await page.isVisible('#render-capped'), true);
  });
});
