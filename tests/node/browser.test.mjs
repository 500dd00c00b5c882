// The package in a web page, in the system's Chromium: loaded by plain script tags, and
// bundled by esbuild from `import kitvu from 'kitvu'` with the package's files beside the
// bundle, `ready` fetches what it needs from beside the script and the art is kitvu render's;
// a file that cannot be fetched fails `ready` with a KitvuError that names it. The browser
// driver is the browser tests' (tests/web's pinned playwright-core).
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { nativeRender, packageFolder, root } from './node_package.mjs';

const { chromium } = createRequire(join(root, 'tests', 'web', 'package.json'))('playwright-core');

let site;
let server;
let origin;
let browser;

const page = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">\n`;
const dataFiles = ['kitvu-library.wasm', 'kitvu.fnt', 'kitvu.glyphs', 'kitvu.faces'];

// A bundle of `main.mjs` into `folder`, with the package's files beside it but for `leftOut`.
function bundle(folder, leftOut) {
  mkdirSync(join(site, folder));
  execFileSync('esbuild', ['main.mjs', '--bundle', '--format=esm', '--platform=browser',
                           '--log-level=warning', `--outfile=${folder}/main.js`], {cwd: site});
  for (const name of dataFiles.filter((file) => file !== leftOut)) {
    copyFileSync(join(packageFolder, name), join(site, folder, name));
  }
  writeFileSync(join(site, folder, 'index.html'), `${page}<script type="module" src="main.js"></script>\n`);
}

before(async () => {
  site = mkdtempSync(join(tmpdir(), 'kitvu-node-page-'));
  mkdirSync(join(site, 'node_modules'));
  symlinkSync(packageFolder, join(site, 'node_modules', 'kitvu'));
  writeFileSync(join(site, 'classic.html'),
                `${page}<script src="node_modules/kitvu/kitvu-library.js"></script>\n` +
                `<script src="node_modules/kitvu/index.js"></script>\n` +
                `<script>window.result = kitvu.ready.then(() => kitvu.render('你好', ` +
                `{style: 'half'}));</script>\n`);
  writeFileSync(join(site, 'main.mjs'), `import kitvu from 'kitvu';
window.result = kitvu.ready.then(() => kitvu.render('你好', {style: 'half'}),
                                 (error) => [error.name, error.code, error.message].join(' '));\n`);
  bundle('bundled');
  bundle('cut', 'kitvu.glyphs');
  server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
                 {cwd: site, stdio: ['ignore', 'pipe', 'ignore']});
  const port = await new Promise((found) => server.stdout.on('data', (said) => {
    const serving = /port (\d+)/.exec(said);
    if (serving) {
      found(serving[1]);
    }
  }));
  origin = `http://127.0.0.1:${port}`;
  browser = await chromium.launch({executablePath: process.env.KITVU_CHROMIUM || '/usr/bin/chromium',
                                   args: ['--no-sandbox']});
});

after(async () => {
  await browser?.close();
  server?.kill();
  rmSync(site, {recursive: true, force: true});
});

// What the page's script made of its text, once it is made.
async function resultOf(path) {
  const tab = await browser.newPage();
  try {
    await tab.goto(`${origin}/${path}`);
    return await tab.evaluate(async () => {
      while (!window.result) {
        await new Promise((wait) => setTimeout(wait, 10));
      }
      return window.result;
    });
  } finally {
    await tab.close();
  }
}

test('plain script tags and an esbuild bundle draw what kitvu render draws', async () => {
  const expected = nativeRender(Buffer.from('你好'), ['style=half']).stdout.toString();
  assert.equal(await resultOf('classic.html'), expected);
  assert.equal(await resultOf('bundled/index.html'), expected);
});

test('a file the page cannot fetch fails ready with a KitvuError naming it', async () => {
  assert.match(await resultOf('cut/index.html'), /^KitvuError KITVU_ERROR_DATA kitvu\.glyphs: 404/);
});
