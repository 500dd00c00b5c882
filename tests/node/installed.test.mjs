// The package as a user gets it: its tarball installed into an empty folder, with nothing
// else, renders what `kitvu render` prints, through require and through import.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { nativeRender, tarball } from './node_package.mjs';

let folder;
before(() => {
  assert.ok(existsSync(tarball), `${tarball} is made by scripts/npm-package`);
  folder = mkdtempSync(join(tmpdir(), 'kitvu-node-installed-'));
  execFileSync('npm', ['install', '--no-audit', '--no-fund', '--offline', '--silent', tarball],
               {cwd: folder, stdio: ['ignore', 'ignore', 'inherit']});
});

after(() => rmSync(folder, {recursive: true, force: true}));

test('the installed package renders what kitvu render prints', () => {
  const expected = nativeRender(Buffer.from('你好'), ['style=half']).stdout;
  const required = execFileSync(process.execPath, ['-e', `const k = require('kitvu');
    k.ready.then(() => process.stdout.write(k.render('你好', {style: 'half'})));`], {cwd: folder});
  assert.deepEqual(required, expected);
  const imported = execFileSync(process.execPath, ['--input-type=module', '-e', `
    import kitvu from 'kitvu';
    await kitvu.ready;
    process.stdout.write(kitvu.render('你好', {style: 'half'}));`], {cwd: folder});
  assert.deepEqual(imported, expected);
});
