// The package's TypeScript types name every option that `kitvu render` takes and the package
// can draw, and compile under TypeScript's Node module resolution for require and import
// alike: right values pass, wrong ones and wrong art types do not.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { nativeBuild, packageFolder } from './node_package.mjs';

// Options the package leaves out: the command's own, and files and installed typefaces.
const notInThePackage = ['help', 'list-typefaces', 'verbose', 'typeface', 'font-file', 'font'];

test('the types name every render option of the command line', () => {
  const help = spawnSync(join(nativeBuild(), 'kitvu'), ['render', '--help'], {encoding: 'utf8'});
  const names = [...help.stdout.matchAll(/^\s+(?:-\w, )?--([a-z-]+)/gm)].map((match) => match[1]);
  assert.ok(names.length > 30, help.stdout);
  const types = readFileSync(join(packageFolder, 'index.d.ts'), 'utf8');
  for (const name of names.filter((option) => !notInThePackage.includes(option))) {
    const camel = name.replace(/-([a-z])/g, (_, letter) => letter.toUpperCase());
    assert.match(types, new RegExp(`^\\s+${camel}\\?: `, 'm'), `--${name}`);
  }
});

const common = `
const half: string = kitvu.render('你好', {style: 'half', face: 'traditional', width: 40});
const picture: Uint8Array = kitvu.render('你好', {format: 'png', scale: 2});
const either: string | Uint8Array = kitvu.render('你好', {} as kitvu.RenderOptions);
const renderer = new kitvu.Renderer({lineGap: 2, gradientDirection: 'diagonal', border: true,
                                     padding: [1, 2], trim: false, fg: null});
const piece: string = renderer.write(new Uint8Array([0xe4])) + renderer.end();
const missing: string[] = renderer.missing;
// @ts-expect-error not a style
kitvu.render('你', {style: 'thin'});
// @ts-expect-error not an option
kitvu.render('你', {stlye: 'half'});
// @ts-expect-error not a list of styles
kitvu.render('你', {style: ['half', 'thin']});
// @ts-expect-error a PNG is not text
const notText: string = kitvu.render('你', {format: 'png'});
async function main(): Promise<void> {
  await kitvu.ready;
  try {
    kitvu.render('你', {strict: true});
  } catch (error) {
    if (error instanceof kitvu.OptionError || error instanceof kitvu.KitvuError) {
      console.log(error.code, error.art, error.missing, half, picture, either, piece, missing,
                  notText);
    }
  }
}
main();
`;

test('the types compile for require and for import', () => {
  const project = mkdtempSync(join(tmpdir(), 'kitvu-node-types-'));
  try {
    mkdirSync(join(project, 'node_modules'));
    symlinkSync(packageFolder, join(project, 'node_modules', 'kitvu'));
    writeFileSync(join(project, 'required.cts'), `import kitvu = require('kitvu');\n${common}`);
    writeFileSync(join(project, 'imported.mts'),
                  `import kitvu, {render, Renderer} from 'kitvu';\n${common}\n` +
                  `const named: string = render('你') + new Renderer().render('好');\n` +
                  `console.log(named);\n`);
    writeFileSync(join(project, 'tsconfig.json'), JSON.stringify({
      compilerOptions: {strict: true, noEmit: true, module: 'node16', moduleResolution: 'node16',
                        target: 'es2020', types: [], lib: ['es2020', 'dom']},
      files: ['required.cts', 'imported.mts'],
    }));
    const run = spawnSync('tsc', ['-p', project], {encoding: 'utf8'});
    assert.equal(run.error, undefined, 'tsc (Debian\'s node-typescript) is installed');
    assert.equal(run.status, 0, run.stdout + run.stderr);
  } finally {
    rmSync(project, {recursive: true, force: true});
  }
});
