// The ES module entry of kitvu: `import kitvu from 'kitvu'`, or its parts by name. It is the
// CommonJS module's one copy, told where its files are by URL: beside this module, or where a
// bundler that rewrites `new URL(name, import.meta.url)` put them.
import kitvu from './index.js';

kitvu[Symbol.for('kitvu.files')]({
  'kitvu-library.wasm': new URL('./kitvu-library.wasm', import.meta.url),
  'kitvu.fnt': new URL('./kitvu.fnt', import.meta.url),
  'kitvu.glyphs': new URL('./kitvu.glyphs', import.meta.url),
  'kitvu.faces': new URL('./kitvu.faces', import.meta.url),
});

export default kitvu;
export const {version, render, missing, Renderer, KitvuError, OptionError} = kitvu;
