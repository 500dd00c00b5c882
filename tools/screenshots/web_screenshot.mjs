// Makes docs/web.png: the browser page in headless Chromium after a jump to H and three picks,
// with the text box below showing its art.
//
//   node tools/screenshots/web_screenshot.mjs [OUTPUT.png]
//   (default: docs/web.png; needs scripts/web to have built build-web/)
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser, openProgram, startServer, typeKeys } from '../../tests/web/web_page.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const output = resolve(process.argv[2] || resolve(root, 'docs/web.png'));

const server = await startServer();
const browser = await launchBrowser();
try {
  const {page} = await openProgram(browser, server.url);
  await page.setViewportSize({width: 1320, height: 1500});
  await page.fill('#render-text', '汉字');
  await page.focus('#screen');
  await typeKeys(page, '<C-h>abc');
  await page.screenshot({path: output, fullPage: true});
  console.log(`wrote ${output}`);
} finally {
  await browser.close();
  server.stop();
}
