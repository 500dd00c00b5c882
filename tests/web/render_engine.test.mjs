// The text box is kitvu render's engine: its lines break where kitvu render breaks them, every
// option the page offers draws what the same option draws on the command line, and each
// download holds the bytes that kitvu render writes into a file with the same options.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, nativeBuild, openProgram, startServer } from './web_page.mjs';

let server;
let browser;
let program;
// A fontconfig that finds no typeface, and a cache of its own: the native program then draws
// other sizes as the page does, from the 16-pixel glyphs scaled.
let noTypefaces;

before(async () => {
  noTypefaces = mkdtempSync(join(tmpdir(), 'kitvu-no-typefaces-'));
  writeFileSync(join(noTypefaces, 'fonts.conf'),
                `<?xml version="1.0"?>\n<fontconfig><dir>${noTypefaces}/none</dir>` +
                `<cachedir>${noTypefaces}/cache</cachedir></fontconfig>\n`);
  server = await startServer();
  browser = await launchBrowser();
  program = await openProgram(browser, server.url);
});

after(async () => {
  await program?.context.close();
  await browser?.close();
  server?.stop();
  rmSync(noTypefaces, {recursive: true, force: true});
});

// What `kitvu render` writes into a file for `text` with `options` ({name: value}, true for a
// switch) on a machine without typefaces; 24-bit colour where text is coloured.
function nativeRender(text, options) {
  const build = nativeBuild();
  const run = spawnSync(join(build, 'kitvu'),
                        ['render', ...commandLine(options), `--font=${join(build, 'kitvu.fnt')}`],
                        {input: Buffer.from(text, 'utf8'), stdio: ['pipe', 'pipe', 'pipe'],
                         env: {...process.env, COLORTERM: 'truecolor', TERM: 'xterm-256color',
                               FONTCONFIG_FILE: join(noTypefaces, 'fonts.conf'),
                               XDG_CACHE_HOME: join(noTypefaces, 'cache')},
                         maxBuffer: 1 << 28});
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}

function commandLine(options) {
  return Object.entries(options).map(([name, value]) =>
    value === true ? `--${name}` : `--${name}=${value}`);
}

// Sets the text box's controls to `options` and every other one back to where it starts, then
// the text; resolves once the art is drawn with every glyph it needs.
async function setBox(page, text, options) {
  await page.evaluate(([wanted]) => {
    for (const control of document.querySelectorAll('#render-options [id^="render-"]')) {
      const name = control.id.slice('render-'.length);
      const value = wanted[name];
      if (control.type === 'checkbox') {
        control.checked = value === true;
      } else if (control.tagName === 'SELECT') {
        control.value = value ?? control.options[0].value;
      } else {
        control.value = value ?? (name === 'width' ? '80' : '');
      }
    }
  }, [options]);
  await page.fill('#render-text', text);
  await page.waitForFunction(() => !document.getElementById('render-art').dataset.pending);
  assert.equal(await page.isVisible('#render-missing') &&
               /^invalid|needs/.test(await page.textContent('#render-missing')), false);
}

async function boxArt(page, text, options) {
  await setBox(page, text, options);
  return page.textContent('#render-art');
}

describe('lines break where kitvu render breaks them', () => {
  const cases = [
    ['between words, not inside them', 'Hello wonderful world', {style: 'braille', width: 40}],
    ['never before 。', '我们走吧。好的', {style: 'braille', width: 32}],
    ['never before ， or after “', '他说：“你好，世界”，然后走了。', {style: 'half', width: 48}],
    ['a long word alone is cut', 'Supercalifragilistic', {style: 'braille', width: 20}],
    ['mixed scripts with a URL', '请访问 https://example.org/a-b 了解详情。', {style: 'braille', width: 64}],
    // Real text: a Tang poem and a sentence of a translation catalogue.
    ['a poem', '床前明月光，疑是地上霜。举头望明月，低头思故乡。', {style: 'quadrant', width: 40}],
    ['a catalogue message', '无法打开文件“%s”：权限不够（请检查 chmod 设置）。',
      {style: 'braille', width: 44}],
    ['fullwidth ASCII', 'Hello, wonderful world!', {style: 'braille', width: 60, fullwidth: true}],
  ];
  for (const [what, text, options] of cases) {
    test(what, async () => {
      assert.equal(await boxArt(program.page, text, options),
                   nativeRender(text, options).toString('utf8'));
    });
  }
});

describe('the faces convert phrases as kitvu render converts them', () => {
  const sample = readFileSync(join(import.meta.dirname, '../data/faces/sample.txt'), 'utf8')
    .split('\n').filter((line) => line !== '');
  const cases = [
    ['traditional', '头发 干杯 皇后'],
    ['simplified', '乾燥 瞭解 頭髮'],
    ['hongkong', '头发 着数 里面'],
    // Lines of real text, in each face.
    ['traditional', sample.slice(9, 17).join('\n')],
    ['simplified', sample.slice(0, 5).join('\n')],
    ['hongkong', sample.slice(12, 16).join('\n')],
  ];
  for (const [face, text] of cases) {
    test(`${face}: ${text.slice(0, 12)}`, async () => {
      const options = {face, style: 'braille', width: 0};
      assert.equal(await boxArt(program.page, text, options),
                   nativeRender(text, options).toString('utf8'));
    });
  }

  test('头发 in the traditional face draws 頭髮', async () => {
    const options = {face: 'traditional', width: 0};
    assert.equal(await boxArt(program.page, '头发', options),
                 await boxArt(program.page, '頭髮', {width: 0}));
  });

  test('the tables are fetched once, when a face that converts is first chosen', async () => {
    const fresh = await openProgram(browser, server.url);
    try {
      const {page, requests} = fresh;
      const tableRequests = () => requests.filter((url) => url.endsWith('/kitvu.faces'));
      await boxArt(page, '头发', {face: 'japanese'});
      assert.deepEqual(tableRequests(), []);
      // A download asked for while they come waits for them.
      await page.evaluate(() => {
        const face = document.getElementById('render-face');
        face.value = 'traditional';
        face.dispatchEvent(new Event('input'));
      });
      const [download] = await Promise.all([page.waitForEvent('download'),
                                            page.click('#render-download')]);
      assert.deepEqual(readFileSync(await download.path()),
                       nativeRender('头发', {face: 'traditional'}));
      await boxArt(page, '干杯', {face: 'simplified'});
      await boxArt(page, '干杯', {face: 'hongkong'});
      assert.deepEqual(tableRequests(), [server.url + 'kitvu.faces']);
    } finally {
      await fresh.context.close();
    }
  });
});

describe('each option the page adds draws as on the command line', () => {
  const cases = [
    ['--ink and --blank', {ink: '#', blank: '.'}],
    ['--padding around a --border', {style: 'half', border: 'double', padding: 1}],
    ['--flip', {flip: true, style: 'half'}],
    ['--flop', {flop: true, style: 'half'}],
    ['--rotate', {rotate: 90, style: 'quadrant'}],
    ['--line-gap', {'line-gap': 3, style: 'half'}],
    ['--size from the scaled glyphs', {size: 32, style: 'quadrant'}],
    ['--size between whole factors', {size: 24, style: 'braille'}],
  ];
  for (const [what, options] of cases) {
    test(what, async () => {
      const text = '字A\n中';
      assert.equal(await boxArt(program.page, text, options),
                   nativeRender(text, options).toString('utf8'));
    });
  }

  test('the option left out until chosen is offered with none first', async () => {
    const {page} = program;
    assert.deepEqual(await page.$$eval('#render-rotate option', (all) => all.map((o) => o.value)),
                     ['', '90', '180', '270']);
  });
});

describe('each download holds the bytes kitvu render writes', () => {
  const text = '汉字 art\n彩虹';
  const cases = [
    ['text', 'kitvu-art.txt', {format: 'text'}, {style: 'half', rainbow: true}],
    ['text', 'kitvu-art.txt', {format: 'text'}, {crlf: true, size: 24, 'line-gap': 2}],
    ['ansi', 'kitvu-art.ans', {format: 'text', color: 'always'}, {style: 'half', rainbow: true}],
    ['ansi', 'kitvu-art.ans', {format: 'text', color: 'always'},
      {fg: 'crimson', bg: '#102030', border: 'single'}],
    ['html', 'kitvu-art.html', {format: 'html'},
      {style: 'quadrant', gradient: 'red,gold,blue', 'gradient-direction': 'diagonal'}],
    ['svg', 'kitvu-art.svg', {format: 'svg'}, {metal: true, scale: 3, width: 0}],
    ['png', 'kitvu-art.png', {format: 'png'}, {border: 'heavy', rainbow: true, scale: 2}],
    ['png', 'kitvu-art.png', {format: 'png'}, {padding: 2, invert: true, 'line-gap': 4}],
    ['irc', 'kitvu-art.irc.txt', {format: 'irc'}, {style: 'half', fg: 'navy'}],
  ];
  for (const [format, name, formatOptions, options] of cases) {
    test(`${format} with ${commandLine(options).join(' ')}`, async () => {
      const {page} = program;
      await setBox(page, text, options);
      await page.selectOption('#render-format', format);
      const [download] = await Promise.all([page.waitForEvent('download'),
                                            page.click('#render-download')]);
      assert.equal(download.suggestedFilename(), name);
      // --scale is for pictures alone: the page leaves it out of the others.
      const native = {...options, ...formatOptions};
      if (format !== 'png' && format !== 'svg') {
        delete native.scale;
      }
      assert.deepEqual(readFileSync(await download.path()), nativeRender(text, native));
    });
  }

  test('an option kitvu render refuses gives its message and no file', async () => {
    const {page} = program;
    await setBox(page, text, {});
    await page.selectOption('#render-format', 'png');
    await page.fill('#render-gradient', 'red');
    assert.match(await page.textContent('#render-missing'), /--gradient needs two or more/);
    // No art stays up, and there is nothing to take.
    assert.equal(await page.textContent('#render-art'), '');
    assert.equal(await page.isEnabled('#render-download'), false);
    assert.equal(await page.isEnabled('#render-copy'), false);
    await page.fill('#render-gradient', '');
    assert.equal(await page.isEnabled('#render-download'), true);
  });
});

test('the PNG encoder is fetched only when a PNG is first asked for', async () => {
  const fresh = await openProgram(browser, server.url);
  try {
    const {page, requests} = fresh;
    const encoderRequests = () => requests.filter((url) => /kitvu-picture\.(js|wasm)$/.test(url));
    await setBox(page, '字', {});
    for (const format of ['text', 'svg', 'png', 'png']) {
      await page.selectOption('#render-format', format);
      await Promise.all([page.waitForEvent('download'), page.click('#render-download')]);
      assert.equal(encoderRequests().length, format === 'png' ? 2 : 0, format);
    }
  } finally {
    await fresh.context.close();
  }
});

test('a PNG encoder that fails to load is said, and fetched again at the next PNG', async () => {
  // The page's own requests only: those of its service worker are not routed.
  const fresh = await openProgram(browser, server.url,
                                  {contextOptions: {serviceWorkers: 'block'}});
  try {
    const {page} = fresh;
    await page.route('**/kitvu-picture.js', (route) => route.abort());
    await setBox(page, '字', {});
    await page.selectOption('#render-format', 'png');
    await page.click('#render-download');
    await page.waitForFunction(() =>
      /PNG encoder/.test(document.getElementById('render-missing').textContent));
    await page.unroute('**/kitvu-picture.js');
    const [download] = await Promise.all([page.waitForEvent('download'),
                                          page.click('#render-download')]);
    assert.deepEqual(readFileSync(await download.path()), nativeRender('字', {format: 'png'}));
    assert.equal(await page.isVisible('#render-missing'), false);
  } finally {
    await fresh.context.close();
  }
});

test('Copy puts the text and the coloured HTML page on the clipboard', async () => {
  const {page, context} = program;
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], {origin: server.url});
  const text = '彩';
  const options = {style: 'half', rainbow: true};
  await setBox(page, text, options);
  // The notice shows for a moment only: watched from before the click, so that a slow machine
  // cannot miss it between the click and the first look.
  await page.evaluate(() => {
    const notice = document.getElementById('render-copied');
    window.copiedSeen = new Promise((resolve) => {
      new MutationObserver(() => notice.textContent !== '' && resolve())
          .observe(notice, {childList: true, characterData: true, subtree: true});
    });
  });
  await page.click('#render-copy');
  await page.evaluate(() => window.copiedSeen);
  const copied = await page.evaluate(async () => {
    const [item] = await navigator.clipboard.read();
    const read = async (type) => (await item.getType(type)).text();
    return {plain: await read('text/plain'), html: await read('text/html')};
  });
  assert.equal(copied.plain, nativeRender(text, options).toString('utf8'));
  // The browser keeps the page's body (its <pre> and colours), not its head.
  assert.match(copied.html, /<pre[^>]*>/);
  assert.match(copied.html, /color: ?(rgb|#)/);
});
