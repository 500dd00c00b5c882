// The page's text box: its art is what `kitvu render` prints for the same text and choices, it
// follows the text as it is typed, and Download gives the same bytes.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, nativeBuild, openProgram, startServer } from './web_page.mjs';

let server;
let browser;
let program;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  program = await openProgram(browser, server.url);
});

after(async () => {
  await program?.context.close();
  await browser?.close();
  server?.stop();
});

function nativeRender(text, style, face, width) {
  const build = nativeBuild();
  const run = spawnSync(join(build, 'kitvu'),
                        ['render', `--style=${style}`, `--face=${face}`, `--width=${width}`,
                         `--font=${join(build, 'kitvu.fnt')}`],
                        {input: Buffer.from(text, 'utf8'), stdio: ['pipe', 'pipe', 'pipe'],
                         maxBuffer: 1 << 28});
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}

async function boxArt(page, text, style, face, width) {
  await page.selectOption('#render-style', style);
  await page.selectOption('#render-face', face);
  await page.fill('#render-width', String(width));
  await page.fill('#render-text', text);
  // A text that needs glyphs beyond the font is drawn again once they have come.
  await page.waitForFunction(() => !document.getElementById('render-art').dataset.pending);
  return page.textContent('#render-art');
}

describe('the text box shows what kitvu render prints', () => {
  const cases = [
    ['two lines in pixels', '汉字图案\n你好，世界', 'pixels', 'as-typed', 80],
    ['wrapped at a narrow width', '汉字图案制作', 'pixels', 'as-typed', 40],
    ['wide, never wrapped', '中文 ABC', 'wide', 'as-typed', 0],
    ['half blocks in the traditional face', '汉字简体', 'half', 'traditional', 80],
    ['quadrants in the simplified face', '漢字繁體', 'quadrant', 'simplified', 80],
    ['braille, with a character the font lacks', '龘龍 ok', 'braille', 'as-typed', 80],
    ['the Japanese face, its forms fetched apart', '直す 日本語', 'half', 'japanese', 80],
    ['an empty text', '', 'pixels', 'as-typed', 80],
  ];
  for (const [what, text, style, face, width] of cases) {
    test(what, async () => {
      const expected = nativeRender(text, style, face, width).toString('utf8');
      assert.equal(await boxArt(program.page, text, style, face, width), expected);
    });
  }
});

test('the art follows the text as it is typed', async () => {
  const {page} = program;
  await boxArt(page, '', 'pixels', 'as-typed', 80);
  await page.focus('#render-text');
  await page.keyboard.type('中文');
  assert.equal(await page.textContent('#render-art'),
               nativeRender('中文', 'pixels', 'as-typed', 80).toString('utf8'));
  await page.keyboard.press('Backspace');
  assert.equal(await page.textContent('#render-art'),
               nativeRender('中', 'pixels', 'as-typed', 80).toString('utf8'));
});

test('a text of a million characters is drawn up to the limit, and the page says so', async () => {
  const page = program.page;
  const long = '汉字'.repeat(500000);
  const art = await boxArt(page, long, 'pixels', 'as-typed', 80);
  assert.equal(art, nativeRender(long.slice(0, 5000), 'pixels', 'as-typed', 80).toString('utf8'));
  assert.equal(await page.isVisible('#render-capped'), true);
  await boxArt(page, '汉字', 'pixels', 'as-typed', 80);
  assert.equal(await page.isVisible('#render-capped'), false);
});

test('a character the font lacks is named', async () => {
  const {page} = program;
  await boxArt(page, '中𠀀', 'pixels', 'as-typed', 80);
  assert.equal(await page.isVisible('#render-missing'), true);
  assert.match(await page.textContent('#render-missing'), /𠀀/);
  await boxArt(page, '中', 'pixels', 'as-typed', 80);
  assert.equal(await page.isVisible('#render-missing'), false);
});

test('the glyphs beyond the font are fetched once, from the page, when a text needs them', async () => {
  const fresh = await openProgram(browser, server.url);
  try {
    const {page, requests} = fresh;
    const glyphRequests = () => requests.filter((url) => url.endsWith('/kitvu.glyphs'));
    await boxArt(page, '汉字', 'pixels', 'as-typed', 80);
    assert.deepEqual(glyphRequests(), []);
    const text = 'Hello 안녕 👍 e\u0301';
    assert.equal(await boxArt(page, text, 'half', 'as-typed', 0),
                 nativeRender(text, 'half', 'as-typed', 0).toString('utf8'));
    await boxArt(page, 'Здравствуйте ok', 'pixels', 'as-typed', 80);
    assert.deepEqual(glyphRequests(), [server.url + 'kitvu.glyphs']);
    assert.deepEqual(requests.filter((url) => url.endsWith('/kitvu-japanese.glyphs')), []);
  } finally {
    await fresh.context.close();
  }
});

test('Download gives the bytes that kitvu render prints', async () => {
  const {page} = program;
  const text = '字 art';
  await boxArt(page, text, 'wide', 'traditional', 60);
  const [download] = await Promise.all([page.waitForEvent('download'),
                                        page.click('#render-download')]);
  assert.deepEqual(readFileSync(await download.path()), nativeRender(text, 'wide', 'traditional', 60));
});

test('typing in the text box sends no key to the program', async () => {
  const {page} = program;
  await page.focus('#render-text');
  await page.keyboard.type('abc');
  // Esc on the screen would end the program.
  await page.keyboard.press('Escape');
  await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => kitvuPage.running), true);
});

test('the colour, border and vertical choices give kitvu render\'s art, in colour', async () => {
  const {page} = program;
  const build = nativeBuild();
  const native = (options) => spawnSync(
      join(build, 'kitvu'), ['render', ...options, `--font=${join(build, 'kitvu.fnt')}`, '你好'],
      {stdio: ['pipe', 'pipe', 'pipe']}).stdout.toString('utf8');
  await boxArt(page, '你好', 'half', 'as-typed', 80);
  await page.check('#render-rainbow');
  await page.selectOption('#render-border', 'rounded');
  assert.equal(await page.textContent('#render-art'),
               native(['--style=half', '--border=rounded']));
  assert.match(await page.innerHTML('#render-art'), /<span style="color: ?(rgb|#)/);
  await page.uncheck('#render-rainbow');
  await page.selectOption('#render-border', '');
  await page.fill('#render-bg', 'nonsense');
  assert.match(await page.textContent('#render-missing'), /invalid --bg 'nonsense'/);
  await page.fill('#render-bg', '');
  await page.check('#render-vertical');
  assert.equal(await page.textContent('#render-art'), native(['--style=half', '--vertical']));
  await page.uncheck('#render-vertical');
});
