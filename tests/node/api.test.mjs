// The package's ways in: require and import give the one module, options in camel case with
// true, false and lists, a reusable renderer and its stream, and the errors that say what went
// wrong.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { before, describe, test } from 'node:test';

import { loadKitvu, nativeRender, packageFolder, packageVersion } from './node_package.mjs';

let kitvu;
before(async () => {
  kitvu = await loadKitvu();
});

describe('the entries', () => {
  test('require and import give the same module, its parts also by name', async () => {
    const imported = await import(`${packageFolder}/index.mjs`);
    assert.equal(imported.default, kitvu);
    assert.equal(imported.render, kitvu.render);
    assert.equal(imported.Renderer, kitvu.Renderer);
    assert.equal(imported.OptionError, kitvu.OptionError);
    assert.equal(kitvu.version, packageVersion);
  });

  test('loading leaves the process\'s handlers of uncaught errors to the program', () => {
    const run = spawnSync(process.execPath, ['-e', `
      const kitvu = require(${JSON.stringify(packageFolder)});
      kitvu.ready.then(() => console.log(process.listenerCount('uncaughtException'),
                                         process.listenerCount('unhandledRejection')));`],
                          {encoding: 'utf8'});
    assert.equal(run.stdout, '0 0\n');
  });

  test('a render before ready is loaded says to await it', () => {
    const run = spawnSync(process.execPath, ['-e', `
      const kitvu = require(${JSON.stringify(packageFolder)});
      try { kitvu.render('你'); } catch (error) {
        console.log(error instanceof kitvu.KitvuError, error.message);
      }`], {encoding: 'utf8'});
    assert.equal(run.stdout, 'true kitvu is not loaded yet: await kitvu.ready first\n');
  });

  test('missing data fails ready with a KitvuError naming the file; asked again, it loads', () => {
    const run = spawnSync(process.execPath, ['-e', `
      const fs = require('fs'), path = require('path'), os = require('os');
      const from = ${JSON.stringify(packageFolder)};
      const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'kitvu-node-cut-'));
      for (const name of fs.readdirSync(from).filter((name) => name !== 'kitvu.glyphs')) {
        fs.copyFileSync(path.join(from, name), path.join(copy, name));
      }
      const kitvu = require(copy);
      kitvu.ready.catch((error) => {
        console.log(error instanceof kitvu.KitvuError, error.code, error.message);
        fs.copyFileSync(path.join(from, 'kitvu.glyphs'), path.join(copy, 'kitvu.glyphs'));
        return kitvu.ready;
      }).then(() => console.log(kitvu.render('字').includes('+') ? 'drawn' : 'blank'))
        .finally(() => fs.rmSync(copy, {recursive: true}));`], {encoding: 'utf8'});
    assert.match(run.stdout,
                 /^true KITVU_ERROR_DATA kitvu cannot be loaded: .*kitvu\.glyphs.*\ndrawn\n$/);
  });
});

describe('options', () => {
  // Each as the package takes it, and as the command line does.
  const cases = [
    ['camel case for a hyphen', {lineGap: 2, style: 'half'}, ['line-gap=2', 'style=half']],
    ['true for a value left out', {border: true}, ['border']],
    ['false, null and undefined leave it out', {trim: false, border: null, fg: undefined}, []],
    ['a list gives it once a value, in order', {border: ['single', 'double'], padding: 1},
     ['border=single', 'border=double', 'padding=1']],
    ['later transforms after earlier ones', {rotate: 90, flip: true}, ['rotate=90', 'flip']],
  ];
  for (const [name, options, commandLine] of cases) {
    test(name, () => {
      assert.equal(kitvu.render('字\n二', options),
                   nativeRender(Buffer.from('字\n二'), commandLine).stdout.toString());
    });
  }

  test('a value that is neither a string, a number nor a boolean is an OptionError', () => {
    assert.throws(() => kitvu.render('字', {style: {half: true}}),
                  {name: 'OptionError', message: '--style: give a string, a number or a boolean'});
  });

  test('a value with a NUL is an OptionError, not a value cut short', () => {
    assert.throws(() => kitvu.render('字', {ink: '#\0x'}),
                  {name: 'OptionError', message: '--ink: a value holds no NUL'});
  });

  test('a picture is bytes however the format option is spelled', () => {
    for (const options of [{format: 'png'}, {forma: 'png'}, {format: ['text', 'png']}]) {
      const art = kitvu.render('字', options);
      assert.ok(art instanceof Uint8Array);
      assert.deepEqual(Buffer.from(art), nativeRender(Buffer.from('字'), ['format=png']).stdout);
    }
    assert.equal(typeof kitvu.render('字', {format: ['png', 'text']}), 'string');
    const renderer = new kitvu.Renderer({forma: 'png'});
    assert.deepEqual(renderer.write('字'), new Uint8Array(0));
    assert.ok(renderer.end() instanceof Uint8Array);
    renderer.free();
  });

  test('a typeface or a font file cannot be had in the package', () => {
    for (const options of [{typeface: 'kai'}, {fontFile: '/usr/share/fonts/x.ttf'}]) {
      assert.throws(() => kitvu.render('字', options), kitvu.KitvuError);
    }
  });
});

describe('a renderer', () => {
  test('draws text after text as render() does, also as UTF-8 bytes', () => {
    const renderer = new kitvu.Renderer({style: 'braille'});
    assert.equal(renderer.render('你好'), kitvu.render('你好', {style: 'braille'}));
    assert.equal(renderer.render(Buffer.from('世界')), kitvu.render('世界', {style: 'braille'}));
    renderer.free();
    assert.throws(() => renderer.render('你'), {name: 'KitvuError'});
  });

  test('tells the characters of its last text that no source holds, bytes as surrogates', () => {
    const renderer = new kitvu.Renderer();
    renderer.render(Buffer.from([0x61, 0xff, 0xf4, 0x8f, 0xbf, 0xbd, 0x62]));
    assert.deepEqual(renderer.missing, ['\udcff', '\u{10fffd}']);
    renderer.render('字');
    assert.deepEqual(renderer.missing, []);
    renderer.free();
  });

  test('streams a character cut between two string pieces as the whole text draws it', () => {
    const renderer = new kitvu.Renderer({style: 'half'});
    const text = 'a😀b\n';
    const cut = renderer.write(text.slice(0, 2)) + renderer.write(text.slice(2)) + renderer.end();
    assert.equal(cut, renderer.render(text));
    renderer.free();
  });

  test('gives a PNG whole at the end of its stream, as bytes', () => {
    const renderer = new kitvu.Renderer({format: 'png'});
    assert.deepEqual(renderer.write('图\n'), new Uint8Array(0));
    const picture = renderer.end();
    assert.ok(picture instanceof Uint8Array);
    assert.deepEqual(picture, renderer.render('图\n'));
    renderer.free();
  });

  test('a bad option is an OptionError from its constructor', () => {
    assert.throws(() => new kitvu.Renderer({width: -3}),
                  (error) => error instanceof kitvu.OptionError && /--width/.test(error.message));
  });
});
