// What the page loads and when: a first load within its budget that draws Latin text at once,
// the glyph files fetched later tried again with a notice while they fail, and after a first
// visit the page and the glyph files it fetched work without a network.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { test } from 'node:test';

import { nativeBuild, openProgram, serveAndLaunch } from './web_page.mjs';

// The first load, gzipped, at most: the page, the program, its font and the narrow glyphs.
export const firstLoadBudget = 400 * 1000;

const served = serveAndLaunch();

// Never wrapped, so that where lines break does not come into it.
function nativeRender(text) {
  const build = nativeBuild();
  const run = spawnSync(join(build, 'kitvu'),
                        ['render', '--width=0', `--font=${join(build, 'kitvu.fnt')}`],
                        {input: Buffer.from(text, 'utf8')});
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout.toString('utf8');
}

async function artOf(page, text) {
  await page.fill('#render-width', '0');
  await page.fill('#render-text', text);
  await page.waitForFunction(() => !document.getElementById('render-art').dataset.pending);
  return page.textContent('#render-art');
}

test(`the first load is at most ${firstLoadBudget / 1000} KB gzipped and draws Latin text at once`, async () => {
  const context = await served.browser.newContext({serviceWorkers: 'block'});
  const page = await context.newPage();
  const bodies = new Map();
  page.on('response', async (response) => {
    if (response.ok()) {
      bodies.set(response.url(), response.body().catch(() => Buffer.alloc(0)));
    }
  });
  await page.goto(served.server.url + 'index.html');
  await page.waitForFunction(() => kitvuPage.state !== null);
  const text = 'Hello, «wonderful» world — 1–2 €, naïve café!\n汉字 “quoted” … ½ ©';
  assert.equal(await artOf(page, text), nativeRender(text));
  await page.waitForTimeout(200);
  let gzipped = 0;
  const files = [];
  for (const [url, body] of bodies) {
    const size = gzipSync(await body, {level: 9}).length;
    gzipped += size;
    files.push(`${url.slice(served.server.url.length)} ${size}`);
  }
  assert.ok(!files.some((file) => file.startsWith('kitvu.glyphs')), files.join(', '));
  assert.ok(gzipped <= firstLoadBudget, `${gzipped} bytes gzipped: ${files.join(', ')}`);
  await context.close();
});

test('a glyph file that fails is tried again with a notice, the art saying it waits', async () => {
  // The page's own requests only: those of its service worker are not routed.
  const context = await served.browser.newContext({serviceWorkers: 'block'});
  let refusals = 0;
  await context.route('**/kitvu.glyphs', (route) => {
    if (refusals < 1) {
      refusals += 1;
      return route.fulfill({status: 503, body: 'busy'});
    }
    return route.continue();
  });
  const page = await context.newPage();
  await page.goto(served.server.url + 'index.html');
  await page.waitForFunction(() => kitvuPage.state !== null);
  const text = '안녕 ok';
  await page.fill('#render-width', '0');
  await page.fill('#render-text', text);
  await page.waitForFunction(() => /trying again/.test(
      document.getElementById('render-notice').textContent));
  assert.match(await page.textContent('#render-notice'), /kitvu\.glyphs: 503/);
  assert.match(await page.textContent('#render-art'), /^Loading .* for 안 녕/);
  assert.equal(await page.isEnabled('#render-copy'), false);
  await page.waitForFunction(() => !document.getElementById('render-art').dataset.pending);
  assert.equal(await page.textContent('#render-art'), nativeRender(text));
  assert.equal(await page.textContent('#render-notice'), '');
  assert.equal(refusals, 1);
  await context.close();
});

test('after a first visit the page and the glyphs it fetched work offline', async () => {
  const program = await openProgram(served.browser, served.server.url);
  const {page, context} = program;
  try {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
    const text = '안녕하세요 ok';
    const online = await artOf(page, text);
    assert.equal(online, nativeRender(text));
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => typeof kitvuPage !== 'undefined' && kitvuPage.firstFrameAt > 0);
    await page.waitForFunction(() => kitvuPage.state !== null);
    assert.equal(await artOf(page, text), online);
    assert.equal(await page.isVisible('#render-missing'), false);
  } finally {
    await context.close();
  }
});

test('the page is installable: a manifest with the icons, and a service worker', async () => {
  const program = await openProgram(served.browser, served.server.url);
  try {
    const {page} = program;
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.start_url && manifest.name && manifest.short_name);
    const sizes = manifest.icons.map((icon) => icon.sizes);
    assert.deepEqual(sizes, ['192x192', '512x512']);
    for (const icon of [...manifest.icons.map((i) => i.src), 'kitvu.png']) {
      const ok = await page.evaluate(async (src) => {
        const picture = new Image();
        picture.src = src;
        await picture.decode();
        return picture.naturalWidth > 0;
      }, icon);
      assert.ok(ok, icon);
    }
    assert.equal(await page.getAttribute('link[rel="icon"]', 'href'), 'kitvu.png');
    const session = await page.context().newCDPSession(page);
    const {errors} = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    await page.evaluate(() => navigator.serviceWorker.ready);
  } finally {
    await program.context.close();
  }
});
