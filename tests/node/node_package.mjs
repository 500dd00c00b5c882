// What the npm package's tests share: where the package is (assembled in the browser build's
// npm/kitvu/, packed beside it), the native `kitvu render` that it must match, run on a
// machine without typefaces as the package is, and the table of cases that every door draws.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const npmBuild = resolve(process.env.KITVU_NPM_BUILD || join(root, 'build-npm'));
export const packageFolder = join(npmBuild, 'npm', 'kitvu');
export const packageVersion =
    JSON.parse(readFileSync(join(packageFolder, 'package.json'), 'utf8')).version;
export const tarball = join(npmBuild, `kitvu-${packageVersion}.tgz`);

export function nativeBuild() {
  const cache = readFileSync(join(npmBuild, 'CMakeCache.txt'), 'latin1');
  const line = /^KITVU_NATIVE_BUILD:PATH=(.*)$/m.exec(cache);
  return line ? line[1] : join(root, 'build');
}

// The package as `require('kitvu')` gives it, loaded.
export async function loadKitvu() {
  const kitvu = createRequire(import.meta.url)(packageFolder);
  await kitvu.ready;
  return kitvu;
}

// A fontconfig that finds no typeface: the native program then draws other sizes from the
// 16-pixel glyphs scaled, as the package does.
let noTypefaces = null;
function fontconfigWithoutTypefaces() {
  if (!noTypefaces) {
    noTypefaces = mkdtempSync(join(tmpdir(), 'kitvu-node-no-typefaces-'));
    writeFileSync(join(noTypefaces, 'fonts.conf'),
                  `<?xml version="1.0"?>\n<fontconfig><dir>${noTypefaces}/none</dir>` +
                  `<cachedir>${noTypefaces}/cache</cachedir></fontconfig>\n`);
    process.on('exit', () => rmSync(noTypefaces, {recursive: true, force: true}));
  }
  return noTypefaces;
}

// `kitvu render` with `options` (NAME=VALUE or NAME) and `input` on its standard input, into
// a pipe, with a terminal's 24-bit colour in the environment and no typefaces.
export function nativeRender(input, options) {
  const build = nativeBuild();
  const folder = fontconfigWithoutTypefaces();
  const environment = {...process.env, COLORTERM: 'truecolor', TERM: 'xterm-256color',
                       FONTCONFIG_FILE: join(folder, 'fonts.conf'),
                       XDG_CACHE_HOME: join(folder, 'cache')};
  delete environment.NO_COLOR;
  const run = spawnSync(join(build, 'kitvu'),
                        ['render', `--font=${join(build, 'kitvu.fnt')}`,
                         ...options.map((option) => `--${option}`)],
                        {input, env: environment, maxBuffer: 1 << 28});
  return {status: run.status, stdout: run.stdout, stderr: run.stderr.toString()};
}

// The characters that `kitvu render` said on standard error it could not show.
export function namedMissing(stderr) {
  return [...stderr.matchAll(/U\+([0-9A-F]{4,6}) /g)].map(
      (match) => String.fromCodePoint(parseInt(match[1], 16)));
}

function unescape(text) {
  return text.replace(/\\(u\{([0-9A-Fa-f]+)\}|n|t|\\)/g, (escape, what, hex) =>
    hex ? String.fromCodePoint(parseInt(hex, 16)) : {n: '\n', t: '\t', '\\': '\\'}[what]);
}

// The cases of tests/doors/cases.tsv: {name, options (as the library takes them), text,
// expect}, the text repeated as the case says.
export function doorCases() {
  const table = readFileSync(join(root, 'tests', 'doors', 'cases.tsv'), 'utf8');
  return table.split('\n').filter((line) => line && !line.startsWith('#')).map((line) => {
    const [name, options, text, repeat, expect] = line.split('\t');
    return {name, options: options ? options.split(' ') : [],
            text: unescape(text).repeat(repeat ? Number(repeat) : 1), expect};
  });
}

// Library options (line-gap=2, trim) as the package's options object ({lineGap: 2, trim:
// true}); an option given twice becomes a list of its values.
export function optionsObject(options) {
  const object = {};
  for (const option of options) {
    const equals = option.indexOf('=');
    const name = equals < 0 ? option : option.slice(0, equals);
    const text = equals < 0 ? true : option.slice(equals + 1);
    const value = typeof text === 'string' && /^-?\d+$/.test(text) ? Number(text) : text;
    const key = name.replace(/-([a-z])/g, (_, letter) => letter.toUpperCase());
    object[key] = key in object ? [].concat(object[key], value) : value;
  }
  return object;
}
