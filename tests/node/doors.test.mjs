// Every case of the doors' table draws through the npm package the bytes that `kitvu render`
// prints for it: the art, the characters no source holds, the failure of a strict text and the
// message of a bad option; the long text also through a stream cut inside characters.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { doorCases, loadKitvu, namedMissing, nativeRender, optionsObject } from './node_package.mjs';

let kitvu;
before(async () => {
  kitvu = await loadKitvu();
});

// What a text art of the package is as bytes (a PNG already is).
function bytesOf(art) {
  return Buffer.from(typeof art === 'string' ? Buffer.from(art, 'utf8') : art);
}

describe('the doors table through the package', () => {
  for (const {name, options, text, expect} of doorCases()) {
    test(name, () => {
      const native = nativeRender(Buffer.from(text, 'utf8'), options);
      const given = optionsObject(options);
      if (expect === 'option') {
        assert.equal(native.status, 2);
        const message = /^kitvu render: (.*)$/m.exec(native.stderr)[1];
        assert.throws(() => kitvu.render(text, given),
                      (error) => error instanceof kitvu.OptionError &&
                                 error instanceof kitvu.KitvuError && error.message === message);
        return;
      }
      if (expect === 'strict') {
        assert.equal(native.status, 1);
        assert.throws(() => kitvu.render(text, given), (error) => {
          assert.ok(error instanceof kitvu.KitvuError && !(error instanceof kitvu.OptionError));
          assert.equal(error.code, 'KITVU_ERROR_MISSING');
          assert.deepEqual(bytesOf(error.art), native.stdout);
          assert.deepEqual(error.missing, namedMissing(native.stderr));
          return true;
        });
        return;
      }
      assert.equal(native.status, 0, native.stderr);
      const art = kitvu.render(text, given);
      assert.equal(typeof art === 'string', given.format !== 'png');
      assert.deepEqual(bytesOf(art), native.stdout);
      const missing = kitvu.missing(text, given);
      assert.deepEqual(missing, namedMissing(native.stderr));
      assert.equal(missing.length > 0, expect === 'missing');
    });
  }

  test('long, streamed in pieces cut inside characters', () => {
    const {options, text} = doorCases().find((entry) => entry.name === 'long');
    const native = nativeRender(Buffer.from(text, 'utf8'), options);
    const bytes = Buffer.from(text, 'utf8');
    const renderer = new kitvu.Renderer(optionsObject(options));
    try {
      // 1000 bytes a piece cuts every third hanzi; the pieces as bytes, then as strings.
      const pieces = [];
      for (let at = 0; at < bytes.length; at += 1000) {
        pieces.push(bytes.subarray(at, at + 1000));
      }
      const first = pieces.map((piece) => renderer.write(piece));
      first.push(renderer.end());
      assert.ok(first.slice(0, -1).some((art) => art.length > 0), 'art came before the end');
      assert.deepEqual(Buffer.from(first.join(''), 'utf8'), native.stdout);
      let streamed = '';
      for (let at = 0; at < text.length; at += 333) {
        streamed += renderer.write(text.slice(at, at + 333));
      }
      streamed += renderer.end();
      assert.equal(streamed, native.stdout.toString('utf8'));
    } finally {
      renderer.free();
    }
  });
});
