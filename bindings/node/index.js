// kitvu for JavaScript: text in, text art out, byte for byte as `kitvu render` prints it with
// the same options. The renderer is kitvu's C library built for WebAssembly
// (kitvu-library.js and .wasm), with its data beside it: the font, the glyph data and the
// phrase faces' tables, which `ready` loads into the library's in-memory file system (in Node
// from the package's own files, in a page fetched from beside the script).
'use strict';

const version = '@PROJECT_VERSION@';

// The data files the library reads, under /kitvu/ where its "font" option points.
const dataFiles = ['kitvu.fnt', 'kitvu.glyphs', 'kitvu.faces'];
const wasmFile = 'kitvu-library.wasm';

const inNode = typeof process === 'object' && typeof process.versions === 'object' &&
               typeof process.versions.node === 'string';

// In a page: the files are beside this script, unless the ES module entry said where each is
// (a bundler rewrites its `new URL(name, import.meta.url)` to where it put the file).
const scriptUrl = typeof document === 'object' && document.currentScript
                      ? document.currentScript.src
                      : typeof self === 'object' && self.location ? self.location.href : '';
let fileUrls = null;
function locate(name) {
  return fileUrls && fileUrls[name] ? String(fileUrls[name]) : new URL(name, scriptUrl).href;
}

const statusCodes = ['KITVU_OK', 'KITVU_ERROR_OPTION', 'KITVU_ERROR_DATA', 'KITVU_ERROR_MISSING',
                     'KITVU_ERROR_SINK', 'KITVU_ERROR_OUTPUT', 'KITVU_ERROR_USAGE'];
const statusOption = 1;
const statusMissing = 3;

// What went wrong, other than an option; `code` is the library's status by name. The names
// are written out, as a bundler may rename the classes.
class KitvuError extends Error {
  constructor(message, code = 'KITVU_ERROR_USAGE', details = {}) {
    super(message);
    this.name = 'KitvuError';
    this.code = code;
    Object.assign(this, details);
  }
}

// A bad option, or options that do not go together; the message is `kitvu render`'s.
class OptionError extends KitvuError {
  constructor(message) {
    super(message, 'KITVU_ERROR_OPTION');
    this.name = 'OptionError';
  }
}

function failure(status, message, details) {
  return status === statusOption
             ? new OptionError(message)
             : new KitvuError(message, statusCodes[status] || `status ${status}`, details);
}

let library = null;  // the WebAssembly module, once loaded
let loading = null;
let scratch = 0;     // room for the out-values of the library's calls
let sink = 0;        // the one sink function of every stream
const streams = new Map();  // what each streaming renderer's sink gathers, by its handle
const encoder = new TextEncoder();
const decoder = new TextDecoder();

async function readFile(name) {
  if (inNode) {
    return require('fs').promises.readFile(require('path').join(__dirname, name));
  }
  const response = await fetch(locate(name));
  if (!response.ok) {
    throw new KitvuError(`${name}: ${response.status} ${response.statusText}`,
                         'KITVU_ERROR_DATA');
  }
  return new Uint8Array(await response.arrayBuffer());
}

async function load() {
  try {
    await loadLibrary();
  } catch (error) {
    throw error instanceof KitvuError
        ? error
        : new KitvuError(`kitvu cannot be loaded: ${error.message}`, 'KITVU_ERROR_DATA');
  }
}

async function loadLibrary() {
  const create = typeof require === 'function' ? require('./kitvu-library.js')
                                               : globalThis.createKitvuLibrary;
  const [wasmBinary, ...data] = await Promise.all([wasmFile, ...dataFiles].map(readFile));
  const lib = await create(inNode ? {wasmBinary} : {wasmBinary, locateFile: locate});
  lib.FS.mkdir('/kitvu');
  dataFiles.forEach((name, at) => lib.FS.writeFile(`/kitvu/${name}`, data[at], {canOwn: true}));
  scratch = lib._malloc(16);
  sink = lib.addFunction((context, bytes, size) => {
    streams.get(context).push(lib.HEAPU8.slice(bytes, bytes + size));
    return 0;
  }, 'iiii');
  library = lib;
}

function loaded() {
  if (!library) {
    throw new KitvuError('kitvu is not loaded yet: await kitvu.ready first');
  }
  return library;
}

// The options as the library takes them: NAME=VALUE, NAME alone for true, the font first.
function optionList(options) {
  const list = ['font=/kitvu/kitvu.fnt'];
  for (const [key, given] of Object.entries(options || {})) {
    const name = key.replace(/[A-Z]/g, (letter) => '-' + letter.toLowerCase());
    for (const value of Array.isArray(given) ? given : [given]) {
      if (value === undefined || value === null || value === false) {
        continue;
      }
      if (typeof value === 'object' || typeof value === 'function' || typeof value === 'symbol') {
        throw new OptionError(`--${name}: give a string, a number or a boolean`);
      }
      // The library takes C strings: a NUL would end the value there, unsaid.
      if (String(value).includes('\0')) {
        throw new OptionError(`--${name}: a value holds no NUL`);
      }
      list.push(value === true ? name : `${name}=${value}`);
    }
  }
  return list;
}

// A PNG's bytes, by its signature: no text that the library writes starts with 0x89 (not a first
// byte of UTF-8).
function isPng(bytes) {
  return bytes.length >= 8 && bytes[0] === 0x89 && bytes[1] === 0x50 && bytes[2] === 0x4e &&
         bytes[3] === 0x47;
}

// Copies bytes into the library's memory; the caller frees the pointer.
function copyIn(lib, bytes) {
  const at = lib._malloc(bytes.length || 1);
  lib.HEAPU8.set(bytes, at);
  return at;
}

// The room in the library's memory that a call's text is put into, kept from call to call
// unless a long text made it big.
let input = 0;
let inputRoom = 0;
const inputKept = 1 << 16;

function makeRoom(lib, size) {
  if (size > inputRoom) {
    lib._free(input);
    inputRoom = 0;
    input = lib._malloc(Math.max(size, 256));
    if (!input) {
      throw new KitvuError('out of memory', 'KITVU_ERROR_OUTPUT');
    }
    inputRoom = Math.max(size, 256);
  }
}

// Puts `text` (a string, or bytes of UTF-8) at `input`; gives its size in bytes.
function putText(lib, text) {
  if (text instanceof Uint8Array) {
    makeRoom(lib, text.length);
    lib.HEAPU8.set(text, input);
    return text.length;
  }
  if (typeof text !== 'string') {
    throw new TypeError('kitvu: the text is a string or a Uint8Array of UTF-8');
  }
  // At most three bytes of UTF-8 for each UTF-16 unit.
  makeRoom(lib, text.length * 3);
  return encoder.encodeInto(text, lib.HEAPU8.subarray(input, input + inputRoom)).written;
}

function releaseRoom(lib) {
  if (inputRoom > inputKept) {
    lib._free(input);
    input = 0;
    inputRoom = 0;
  }
}

function pointerAt(lib, at) {
  return lib.HEAPU32[at >>> 2];
}

const finalizer = typeof FinalizationRegistry === 'function'
                      ? new FinalizationRegistry((handle) => library._kitvu_renderer_free(handle))
                      : null;

// A renderer made once from options, for any number of texts, whole or in pieces.
class Renderer {
  #handle = 0;
  #png = false;
  #decoder = null;  // the stream's, which keeps a character cut between two sink calls
  #held = '';       // a string piece's last half of a surrogate pair, until its other half

  constructor(options = {}) {
    const lib = loaded();
    const list = optionList(options).map((option) => encoder.encode(option + '\0'));
    const strings = list.map((bytes) => copyIn(lib, bytes));
    const array = lib._malloc(4 * list.length);
    strings.forEach((at, index) => { lib.HEAPU32[(array >>> 2) + index] = at; });
    const status = lib._kitvu_renderer_new(array, list.length, scratch, scratch + 4);
    strings.forEach((at) => lib._free(at));
    lib._free(array);
    if (status !== 0) {
      const messageAt = pointerAt(lib, scratch + 4);
      const message = messageAt ? lib.UTF8ToString(messageAt) : `status ${status}`;
      lib._kitvu_free(messageAt);
      throw failure(status, message);
    }
    this.#handle = pointerAt(lib, scratch);
    finalizer?.register(this, this.#handle, this);
    this.#png = this.#drawsPictures(lib);
  }

  // Whether the renderer makes PNG pictures, as it says itself by the art of no text (a PNG is
  // never empty): the format option may be spelled in any way the command line takes
  // ("forma=png"), and given more than once.
  #drawsPictures(lib) {
    lib._kitvu_render(this.#handle, input, 0, scratch, scratch + 4);
    const artAt = pointerAt(lib, scratch);
    const picture =
        artAt !== 0 && isPng(lib.HEAPU8.subarray(artAt, artAt + pointerAt(lib, scratch + 4)));
    lib._kitvu_free(artAt);
    return picture;
  }

  #live() {
    if (!this.#handle) {
      throw new KitvuError('this renderer has been freed');
    }
    return loaded();
  }

  render(text) {
    const lib = this.#live();
    const size = putText(lib, text);
    const status = lib._kitvu_render(this.#handle, input, size, scratch, scratch + 4);
    releaseRoom(lib);
    const artAt = pointerAt(lib, scratch);
    let art;
    if (artAt) {
      const bytes = lib.HEAPU8.subarray(artAt, artAt + pointerAt(lib, scratch + 4));
      art = this.#png ? bytes.slice() : decoder.decode(bytes);
      lib._kitvu_free(artAt);
    }
    if (status === 0) {
      return art;
    }
    throw this.#failure(status, status === statusMissing ? art : undefined);
  }

  #failure(status, art) {
    const message = this.#live().UTF8ToString(
        this.#live()._kitvu_renderer_message(this.#handle));
    return failure(status, message,
                   status === statusMissing ? {art, missing: this.missing} : {});
  }

  get missing() {
    const lib = this.#live();
    const at = lib._kitvu_renderer_missing(this.#handle, scratch);
    const count = pointerAt(lib, scratch);
    return Array.from(lib.HEAPU32.subarray(at >>> 2, (at >>> 2) + count),
                      (code) => String.fromCodePoint(code));
  }

  // A piece of a streamed text: the art of the lines it completes.
  write(piece) {
    const lib = this.#live();
    if (!streams.has(this.#handle)) {
      streams.set(this.#handle, []);
      this.#decoder = new TextDecoder();
      this.#held = '';
      const status = lib._kitvu_stream_begin(this.#handle, sink, this.#handle);
      if (status !== 0) {
        streams.delete(this.#handle);
        throw this.#failure(status);
      }
    }
    if (typeof piece === 'string') {
      piece = this.#held + piece;
      const last = piece.charCodeAt(piece.length - 1);
      this.#held = last >= 0xd800 && last < 0xdc00 ? piece.slice(-1) : '';
      piece = this.#held ? piece.slice(0, -1) : piece;
    }
    const status = lib._kitvu_stream_write(this.#handle, input, putText(lib, piece));
    releaseRoom(lib);
    return this.#gathered(status, false);
  }

  // Ends the streamed text: the art of the rest.
  end() {
    const lib = this.#live();
    if (!streams.has(this.#handle)) {
      this.write('');
    }
    if (this.#held) {
      lib._kitvu_stream_write(this.#handle, input, putText(lib, this.#held));
      this.#held = '';
    }
    return this.#gathered(lib._kitvu_stream_end(this.#handle), true);
  }

  #gathered(status, ended) {
    const pieces = streams.get(this.#handle);
    const bytes = new Uint8Array(pieces.reduce((size, piece) => size + piece.length, 0));
    pieces.reduce((at, piece) => (bytes.set(piece, at), at + piece.length), 0);
    pieces.length = 0;
    const art = this.#png ? bytes : this.#decoder.decode(bytes, {stream: !ended});
    if (ended || (status !== 0 && status !== statusMissing)) {
      streams.delete(this.#handle);
    }
    if (status === 0 || (status === statusMissing && !ended)) {
      return art;
    }
    throw this.#failure(status, status === statusMissing ? art : undefined);
  }

  free() {
    if (this.#handle) {
      finalizer?.unregister(this);
      streams.delete(this.#handle);
      library._kitvu_renderer_free(this.#handle);
      this.#handle = 0;
    }
  }
}

// The renderers of the last few sets of options that render() was given, so that a program
// drawing banners one after the other opens its options once.
const recent = new Map();
const recentKept = 8;

let newest = null;  // the key and the renderer of the last call, asked again at once

function rendererFor(options) {
  const key = optionList(options).join('\n');
  if (newest && newest.key === key) {
    return newest.renderer;
  }
  let renderer = recent.get(key);
  if (renderer) {
    recent.delete(key);
  } else {
    renderer = new Renderer(options);
    if (recent.size === recentKept) {
      const [oldest, kept] = recent.entries().next().value;
      recent.delete(oldest);
      kept.free();
    }
  }
  recent.set(key, renderer);
  newest = {key, renderer};
  return renderer;
}

const kitvu = {
  // Loaded once; after a failure (a page whose network went away) asked again, it tries again.
  get ready() {
    loading = loading || load().catch((error) => {
      loading = null;
      throw error;
    });
    return loading;
  },
  version,
  render(text, options) {
    return rendererFor(options).render(text);
  },
  missing(text, options) {
    const renderer = rendererFor(options);
    try {
      renderer.render(text);
    } catch (error) {
      if (error.code !== 'KITVU_ERROR_MISSING') {
        throw error;
      }
    }
    return renderer.missing;
  },
  Renderer,
  KitvuError,
  OptionError,
};

// Where the ES module entry (index.mjs) says each file is, for a page whose bundler moved them.
Object.defineProperty(kitvu, Symbol.for('kitvu.files'), {
  value: (urls) => { fileUrls = urls; },
});

if (typeof module === 'object' && module.exports) {
  module.exports = kitvu;
} else {
  globalThis.kitvu = kitvu;
}
