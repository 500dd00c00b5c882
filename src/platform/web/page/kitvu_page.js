// The page around the program: sizes the screen, starts a run, shows and offers the written
// file, and runs the program again. Everything the program needs comes with the page; the one
// request of its own is for the text box's glyphs beyond the font (kitvu.glyphs, from the
// page's own folder), made once, the first time a text needs one, and for the Japanese forms
// (kitvu-japanese.glyphs), the first time that face is chosen, and for the phrase faces'
// tables (kitvu.faces), the first time a face that converts phrases is chosen.
'use strict';

const kitvuPage = {
  loadStartedAt: performance.now(),
  firstFrameAt: 0,  // performance.now() of the first frame on the canvas
  frames: 0,
  running: false,
  runs: 0,
  file: null,       // {name, bytes} of the file the last run wrote, or null
  frameListener: null,  // called after each frame is on the canvas (tests, benchmarks)
  sleepListener: null,  // called when the program waits, everything drawn (tests)
};

(function () {
  const canvas = document.getElementById('screen');
  const status = document.getElementById('status');
  const result = document.getElementById('result');
  const resultName = document.getElementById('result-name');
  const resultArt = document.getElementById('result-art');
  const resultNone = document.getElementById('result-none');
  const downloadFile = document.getElementById('download-file');
  const runAgain = document.getElementById('run-again');
  let cp437 = null;  // the character of each code page 437 byte, from the program's own table

  // The largest whole scale of device pixels that fits the window, so that every pixel of the
  // screen is a square of k x k device pixels; where the screen does not fit at one page pixel
  // a pixel (a phone), it is made as wide as the page allows and drawn smoothly.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const wide = document.documentElement.clientWidth - 32;
    const high = Math.max(window.innerHeight - 140, 120);
    const fit = Math.min(wide / 640, high / 480);  // page pixels to a screen pixel
    const scale = fit >= 1 ? Math.floor(fit * ratio) / ratio : Math.max(wide, 160) / 640;
    canvas.style.width = (640 * scale) + 'px';
    canvas.style.height = (480 * scale) + 'px';
    canvas.classList.toggle('smooth', fit < 1);
  }
  window.addEventListener('resize', fitScreen);
  fitScreen();

  function decodeCp437(bytes) {
    let text = '';
    for (const byte of bytes) {
      // Line ends stay line ends in the page; the file keeps its CR LF.
      text += byte === 13 ? '' : byte === 10 ? '\n' : cp437[byte];
    }
    return text;
  }

  function save(name, bytes, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: type}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  function startRun() {
    kitvuPage.running = true;
    kitvuPage.runs += 1;
    kitvuPage.file = null;
    result.hidden = true;
    status.textContent = 'Running: click the screen if the keys do not reach it.';
    canvas.focus();
    if (kitvuPage.runs > 1) {
      Module.ccall('kitvu_run', null, [], [], {async: true});
    }
  }

  function ended(path) {
    kitvuPage.running = false;
    if (path) {
      const bytes = Module.FS.readFile(path);
      const name = path.substring(path.lastIndexOf('/') + 1);
      kitvuPage.file = {name: name, bytes: bytes};
      resultName.textContent = name;
      resultArt.textContent = decodeCp437(bytes);
      resultArt.hidden = false;
      resultNone.hidden = true;
      downloadFile.hidden = false;
    } else {
      resultName.textContent = '';
      resultArt.hidden = true;
      resultNone.hidden = false;
      downloadFile.hidden = true;
    }
    result.hidden = false;
    status.textContent = 'The program has ended.';
    runAgain.focus();
  }

  downloadFile.addEventListener('click', () => {
    if (kitvuPage.file) {
      save(kitvuPage.file.name, kitvuPage.file.bytes, 'application/octet-stream');
    }
  });
  runAgain.addEventListener('click', startRun);
  canvas.addEventListener('mousedown', () => canvas.focus());

  // The on-screen keys: each sends its key as a key-down on the screen.
  function sendKey(init) {
    if (!kitvuPage.running) {
      return;
    }
    canvas.focus({preventScroll: true});  // the keyboard's keys go on to the screen
    canvas.dispatchEvent(new KeyboardEvent('keydown', Object.assign({bubbles: true}, init)));
  }
  for (const button of document.querySelectorAll('#touch-keys button[data-key]')) {
    button.addEventListener('click', () => sendKey(
        {key: button.dataset.key, code: button.dataset.code || button.dataset.key}));
  }
  const letters = document.getElementById('jump-letters');
  for (let i = 0; i < 26; ++i) {
    const letter = String.fromCharCode(97 + i);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = letter.toUpperCase();
    button.title = 'Ctrl+' + letter.toUpperCase();
    button.setAttribute('aria-label', 'Ctrl+' + letter.toUpperCase());
    button.addEventListener('click', () => sendKey(
        {key: letter, code: 'Key' + letter.toUpperCase(), ctrlKey: true}));
    letters.appendChild(button);
  }

  // Clicks, taps, swipes and the wheel, at the pixel of the screen under them: the program
  // turns them into the keys that do the same (a glyph's letter, a page, a face).
  const pointerKinds = {press: 0, back: 1, on: 2};
  function point(kind, clientX, clientY) {
    if (!kitvuPage.running || !Module._kitvu_pointer) {
      return false;
    }
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((clientX - box.left) * 640 / box.width);
    const y = Math.floor((clientY - box.top) * 480 / box.height);
    if (x < 0 || y < 0 || x >= 640 || y >= 480) {
      return false;
    }
    return Module._kitvu_pointer(pointerKinds[kind], x, y) === 1;
  }
  let touchStart = null;  // where a finger (or a pen) went down
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') {
      if (event.button === 0) {
        point('press', event.clientX, event.clientY);
      }
      return;
    }
    touchStart = {x: event.clientX, y: event.clientY, id: event.pointerId};
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!touchStart || touchStart.id !== event.pointerId) {
      return;
    }
    const start = touchStart;
    touchStart = null;
    const dx = event.clientX - start.x;
    const dy = event.clientY - start.y;
    const box = canvas.getBoundingClientRect();
    // A swipe is a sideways move of a twentieth of the screen's width at least; less is a tap.
    if (Math.abs(dx) >= Math.max(box.width / 20, 12) && Math.abs(dx) > 2 * Math.abs(dy)) {
      point(dx < 0 ? 'on' : 'back', start.x, start.y);
    } else if (Math.abs(dx) < 12 && Math.abs(dy) < 12) {
      point('press', start.x, start.y);
    }
  });
  canvas.addEventListener('pointercancel', () => { touchStart = null; });
  // A touchpad sends a stream of small turns: one page per turn that comes after a pause.
  let lastWheel = 0;
  canvas.addEventListener('wheel', (event) => {
    if (event.deltaY === 0) {
      return;
    }
    const now = performance.now();
    const fresh = now - lastWheel > 250;
    lastWheel = now;
    const box = canvas.getBoundingClientRect();
    const overStrip = (event.clientY - box.top) * 480 / box.height >= 416 &&
                      (event.clientY - box.top) * 480 / box.height < 448;
    if (overStrip) {
      event.preventDefault();  // the page does not scroll under the strip
    }
    if (fresh) {
      point(event.deltaY < 0 ? 'back' : 'on', event.clientX, event.clientY);
    }
  }, {passive: false});

  // The text box: the art of its text, made anew as the text or a choice changes. Its choices
  // are made from kitvu render's option table: one control per option the table offers the
  // page, each named render-OPTION.
  const renderText = document.getElementById('render-text');
  const renderOptions = document.getElementById('render-options');
  const renderArt = document.getElementById('render-art');
  const renderMissing = document.getElementById('render-missing');
  const renderCopied = document.getElementById('render-copied');
  const renderCapped = document.getElementById('render-capped');
  const renderControls = [];
  let renderReady = false;
  // The glyphs beyond the font and the Japanese forms, each fetched once, when first needed:
  // their state is 'none', 'loading', 'loaded' or 'failed'.
  const extra = {glyphs: 'none', japanese: 'none', faces: 'none'};

  const extraLoads = {};  // the fetches under way or made, as Promises
  function fetchExtra(which, file, take) {
    extraLoads[which] = loadExtra(which, file, take);
  }
  async function loadExtra(which, file, take) {
    extra[which] = 'loading';
    renderArt.dataset.pending = which;
    try {
      const response = await fetch(file);
      if (!response.ok) {
        throw new Error(`${file}: ${response.status}`);
      }
      const bytes = new Uint8Array(await response.arrayBuffer());
      const at = Module._malloc(bytes.length);
      Module.HEAPU8.set(bytes, at);
      extra[which] = take(at, bytes.length) ? 'loaded' : 'failed';
    } catch (error) {
      console.warn(error);
      extra[which] = 'failed';
    }
    if (!Object.values(extra).includes('loading')) {
      delete renderArt.dataset.pending;
    }
    render();
  }
  // The art is made on the page's own thread as the text is typed: a text this long is drawn in
  // a few milliseconds, one of a million characters would hold the page for many seconds (and
  // its art be hundreds of megabytes). What is beyond it is left out, and the page says so.
  const renderLimit = 5000;

  // The text up to the limit, in characters (code points), and whether anything was left out.
  function limitedText(text) {
    if (text.length <= renderLimit) {
      return [text, false];
    }
    const characters = Array.from(text.slice(0, 2 * renderLimit));
    return characters.length > renderLimit || text.length > 2 * renderLimit ?
      [characters.slice(0, renderLimit).join(''), true] : [text, false];
  }

  function makeRenderControls() {
    const choices = JSON.parse(Module.UTF8ToString(Module._kitvu_render_choices()));
    for (const choice of choices) {
      const label = document.createElement('label');
      label.title = choice.help;
      label.append(choice.name + ' ');
      let control;
      if (choice.control === 'select') {
        control = document.createElement('select');
        const values = (choice.optional ? [''] : []).concat(choice.choices);
        for (const value of values) {
          const option = document.createElement('option');
          option.value = value;
          option.textContent = value === '' ? 'none' : value;
          control.appendChild(option);
        }
      } else {
        control = document.createElement('input');
        control.type = choice.control === 'checkbox' ? 'checkbox' : choice.control;
        if (choice.control === 'number') {
          control.min = choice.minimum;
          control.max = choice.maximum;
          control.size = 6;
        } else if (choice.control === 'text') {
          control.size = 12;
        }
        control.value = choice.initial;
      }
      control.id = 'render-' + choice.name;
      control.addEventListener('input', render);
      label.appendChild(control);
      renderOptions.appendChild(label);
      renderOptions.append(' ');
      renderControls.push({choice, control});
    }
  }

  // The options the controls stand for, one a line, as kitvu render takes them.
  function renderArguments() {
    const lines = [];
    for (const {choice, control} of renderControls) {
      if (choice.control === 'checkbox') {
        if (control.checked) {
          lines.push('--' + choice.name);
        }
      } else if (control.value !== '') {
        lines.push('--' + choice.name + '=' + control.value);
      }
    }
    return lines.join('\n');
  }

  // The exports are called directly: ccall would take the program's sleep between keys for
  // a wait of its own. The strings go through the heap, so that a long paste fits.
  function heapString(value) {
    const size = Module.lengthBytesUTF8(value) + 1;
    const at = Module._malloc(size);
    Module.stringToUTF8(value, at, size);
    return at;
  }

  function render() {
    if (!renderReady) {
      return;
    }
    // Composed as kitvu render composes its text (NFC), which the page's build leaves to it.
    const [text, capped] = limitedText(renderText.value.normalize('NFC'));
    renderCapped.hidden = !capped;
    const strings = [text, renderArguments()].map(heapString);
    const html = Module.UTF8ToString(Module._kitvu_render(...strings));
    strings.forEach((at) => Module._free(at));
    const error = Module.UTF8ToString(Module._kitvu_render_error());
    if (error !== '') {
      renderMissing.hidden = false;
      renderMissing.textContent = error;
      return;
    }
    // The art comes as kitvu render --format=html-fragment writes it: a <pre> with its colours.
    const box = document.createElement('div');
    box.innerHTML = html;
    const pre = box.querySelector('pre');
    renderArt.innerHTML = pre ? pre.innerHTML : '';
    renderArt.style.cssText = pre ? pre.style.cssText : '';
    const missing = Module.UTF8ToString(Module._kitvu_render_missing());
    renderMissing.hidden = missing === '';
    renderMissing.textContent = 'Not in the font, shown as \u25A1: ' + Array.from(missing).join(' ');
    if (extra.glyphs === 'none' && Module._kitvu_render_wants_glyphs()) {
      fetchExtra('glyphs', 'kitvu.glyphs', Module._kitvu_render_take_glyphs);
    }
    if (extra.japanese === 'none' && Module._kitvu_render_wants_japanese()) {
      fetchExtra('japanese', 'kitvu-japanese.glyphs', Module._kitvu_render_take_japanese);
    }
    if (extra.faces === 'none' && Module._kitvu_render_wants_faces()) {
      fetchExtra('faces', 'kitvu.faces', Module._kitvu_render_take_faces);
    }
  }
  renderText.addEventListener('input', render);

  document.getElementById('render-copy').addEventListener('click', async () => {
    try {
      // The text, and where the browser takes it the art as a coloured HTML page.
      const page = await renderFile('html').catch(() => null);
      if (typeof ClipboardItem === 'function' && page) {
        await navigator.clipboard.write([new ClipboardItem({
          'text/plain': new Blob([renderArt.textContent], {type: 'text/plain'}),
          'text/html': new Blob([page], {type: 'text/html'}),
        })]);
      } else {
        await navigator.clipboard.writeText(renderArt.textContent);
      }
    } catch (error) {
      // Pages opened from a file have no clipboard access: copy the selection instead.
      const range = document.createRange();
      range.selectNodeContents(renderArt);
      getSelection().removeAllRanges();
      getSelection().addRange(range);
      document.execCommand('copy');
    }
    renderCopied.textContent = 'Copied.';
    setTimeout(() => { renderCopied.textContent = ''; }, 1500);
  });
  // The downloads: the file kitvu render writes with the same options, in the format chosen.
  // --scale enlarges pictures only (kitvu render refuses it for the others).
  const downloadFormats = {
    text: {options: ['--format=text'], name: 'kitvu-art.txt', type: 'text/plain;charset=utf-8'},
    ansi: {options: ['--format=text', '--color=always'], name: 'kitvu-art.ans',
           type: 'text/plain;charset=utf-8'},
    html: {options: ['--format=html'], name: 'kitvu-art.html', type: 'text/html;charset=utf-8'},
    svg: {options: ['--format=svg'], name: 'kitvu-art.svg', type: 'image/svg+xml', scales: true},
    png: {options: ['--format=png'], name: 'kitvu-art.png', type: 'image/png', scales: true},
    irc: {options: ['--format=irc'], name: 'kitvu-art.irc.txt', type: 'text/plain;charset=utf-8'},
  };

  // The PNG encoder, a module of its own loaded the first time a PNG is asked for: a Promise of
  // it, or null before (and after a load that failed, to be tried again).
  let pictureEncoder = null;
  function loadPictureEncoder() {
    if (!pictureEncoder) {
      pictureEncoder = new Promise((loaded, failed) => {
        const script = document.createElement('script');
        script.src = 'kitvu-picture.js';
        script.onload = () => kitvuPicture().then(loaded, failed);
        script.onerror = () => {
          script.remove();
          failed(new Error('the PNG encoder (kitvu-picture.js) could not be loaded'));
        };
        document.head.appendChild(script);
      });
      pictureEncoder.catch(() => { pictureEncoder = null; });
    }
    return pictureEncoder;
  }

  // The bytes of the art as the file of `format` (a key of downloadFormats); rejects with an
  // Error that says why there are none.
  async function renderFile(format) {
    // What the art shown waits for, the file waits for too.
    await Promise.all(Object.values(extraLoads));
    const wanted = downloadFormats[format];
    const lines = renderArguments().split('\n').filter(
        (line) => line !== '' && (wanted.scales || !line.startsWith('--scale=')));
    const options = lines.concat(wanted.options).join('\n');
    const [text] = limitedText(renderText.value.normalize('NFC'));
    const strings = [text, options].map(heapString);
    const at = Module._kitvu_render_file(...strings);
    strings.forEach((string) => Module._free(string));
    if (!at) {
      throw new Error(Module.UTF8ToString(Module._kitvu_render_error()) ||
                      'the file cannot be made');
    }
    const bytes = Module.HEAPU8.slice(at, at + Module._kitvu_render_file_size());
    if (format !== 'png') {
      return bytes;
    }
    // The records of the picture, encoded by the PNG module with the same options.
    const encoder = await loadPictureEncoder();
    const records = encoder._malloc(bytes.length + 1);
    encoder.HEAPU8.set(bytes, records);
    const optionSize = new TextEncoder().encode(options).length + 1;
    const optionsAt = encoder._malloc(optionSize);
    encoder.HEAPU8.set(new TextEncoder().encode(options + '\0'), optionsAt);
    const png = encoder._kitvu_picture_png(records, bytes.length, optionsAt);
    encoder._free(records);
    encoder._free(optionsAt);
    if (!png) {
      throw new Error(encoder.UTF8ToString(encoder._kitvu_picture_error()));
    }
    return encoder.HEAPU8.slice(png, png + encoder._kitvu_picture_size());
  }
  kitvuPage.renderFile = renderFile;

  document.getElementById('render-download').addEventListener('click', async () => {
    const format = document.getElementById('render-format').value;
    try {
      save(downloadFormats[format].name, await renderFile(format), downloadFormats[format].type);
      if (renderMissing.dataset.download) {
        // The note of a download that failed gives way to the art's own again.
        delete renderMissing.dataset.download;
        render();
      }
    } catch (error) {
      renderMissing.hidden = false;
      renderMissing.textContent = error.message;
      renderMissing.dataset.download = 'failed';
    }
  });

  // Browsers load no WebAssembly into a page opened as a file.
  if (location.protocol === 'file:') {
    status.textContent = 'kitvu cannot start from a file: open this folder through a web ' +
        'server (e.g. python3 -m http.server in it).';
  }

  window.Module = {
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onKitvuFrame() {
      if (!kitvuPage.firstFrameAt) {
        kitvuPage.firstFrameAt = performance.now();
      }
      kitvuPage.frames += 1;
      if (kitvuPage.frameListener) {
        kitvuPage.frameListener();
      }
    },
    onKitvuSleep() {
      if (kitvuPage.sleepListener) {
        kitvuPage.sleepListener();
      }
    },
    onKitvuEnd: ended,
    onKitvuFailure(reason) {
      kitvuPage.running = false;
      status.textContent = 'kitvu stopped on an internal error: ' + reason;
      result.hidden = true;
    },
    onAbort(reason) {
      kitvuPage.running = false;
      status.textContent = 'kitvu could not start: ' + reason;
    },
    preRun: [() => startRun()],
    onRuntimeInitialized() {
      cp437 = [];
      for (let code = 0; code < 256; ++code) {
        cp437.push(String.fromCodePoint(Module._kitvu_cp437_character(code)));
      }
      makeRenderControls();
      renderReady = true;
      render();
    },
  };
})();
