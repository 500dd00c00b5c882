// The page around the program: sizes the screen, starts a run, says what the program did,
// offers the strip's glyphs and the keys as buttons and a text field for the output name, shows
// and offers the written file, and runs the program again. With the page come the program, its
// font (packed, kitvu.fnt.pack) and the narrow glyphs of Latin text (kitvu-narrow.glyphs); later
// requests are for the text box's glyphs beyond those (kitvu.glyphs), made the first time a text
// needs one, for the Japanese forms (kitvu-japanese.glyphs), the first time that face is
// chosen, and for the phrase faces' tables (kitvu.faces), the first time a face that converts
// phrases is chosen, each from the page's own folder and tried again while it fails. A service worker
// keeps what was fetched for a visit without a network.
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
  state: null,      // what the program last said of itself (see onKitvuState)
};

// Fetches a file of the page's folder, trying again after 1, 2, 4 .. 30 s while it fails;
// `failed(error, seconds)` hears of each failure and when the next try is.
async function kitvuFetch(file, failed) {
  for (let wait = 1; ; wait = Math.min(2 * wait, 30)) {
    try {
      const response = await fetch(file);
      if (!response.ok) {
        throw new Error(`${response.status} ${response.statusText}`.trim());
      }
      return new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      failed(error, wait);
      await new Promise((resume) => setTimeout(resume, wait * 1000));
    }
  }
}

// What comes with the page, asked for at once, while the program's own script loads.
const kitvuFirstLoad = (() => {
  if (location.protocol === 'file:') {
    return null;
  }
  const said = (file) => (error, seconds) => {
    const status = document.getElementById('status');
    status.textContent = `Could not load ${file} (${error.message}); trying again in ` +
        `${seconds} s.`;
  };
  return {
    font: kitvuFetch('kitvu.fnt.pack', said('the font')).then(unpackKitvuFont),
    narrow: kitvuFetch('kitvu-narrow.glyphs', said('the glyphs of Latin text')),
  };
})();

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('kitvu_sw.js').catch((error) => console.warn(error));
}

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
  // a pixel (a phone), it is made as large as the window's width and height allow and drawn
  // smoothly. A window much wider than high (a phone on its side) puts the keys beside it.
  const layout = document.getElementById('program-layout');
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const pageWidth = document.documentElement.clientWidth - 32;
    const side = window.innerWidth > 1.4 * window.innerHeight && window.innerHeight < 600;
    layout.classList.toggle('side', side);
    const wide = side ? Math.min(pageWidth * 0.6, pageWidth - 200) : pageWidth;
    const high = Math.max(window.innerHeight - (side ? 16 : 140), 120);
    const fit = Math.min(wide / 640, high / 480);  // page pixels to a screen pixel
    const scale = fit >= 1 ? Math.floor(fit * ratio) / ratio : Math.max(fit, 0.25);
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

  // The live region: what the program did, in words.
  function say(text) {
    status.textContent = text;
  }

  function startRun() {
    kitvuPage.running = true;
    kitvuPage.runs += 1;
    kitvuPage.file = null;
    kitvuPage.state = null;
    result.hidden = true;
    say('Running: the main mode. Focus the screen for the keyboard, or use the buttons.');
    canvas.focus();
    if (kitvuPage.runs > 1) {
      Module.ccall('kitvu_run', null, [], [], {async: true});
    }
  }

  function ended(path) {
    kitvuPage.running = false;
    showState(null);
    if (path) {
      const bytes = Module.FS.readFile(path);
      const name = path.substring(path.lastIndexOf('/') + 1);
      kitvuPage.file = {name: name, bytes: bytes};
      resultName.textContent = name;
      resultArt.textContent = decodeCp437(bytes);
      resultArt.setAttribute('aria-label', `The art written to ${name}, of the picks ` +
                             picked.join(' '));
      resultArt.hidden = false;
      resultNone.hidden = true;
      downloadFile.hidden = false;
      say(`The program has ended and wrote ${name} (${bytes.length} bytes): Download takes it.`);
    } else {
      resultName.textContent = '';
      resultArt.hidden = true;
      resultNone.hidden = false;
      downloadFile.hidden = true;
      say('The program has ended; nothing was picked, so no file was written.');
    }
    result.hidden = false;
    runAgain.focus();
  }

  downloadFile.addEventListener('click', () => {
    if (kitvuPage.file) {
      save(kitvuPage.file.name, kitvuPage.file.bytes, 'application/octet-stream');
      say(`Downloaded ${kitvuPage.file.name}.`);
    }
  });
  runAgain.addEventListener('click', startRun);
  canvas.addEventListener('mousedown', () => canvas.focus());

  // The on-screen keys: each sends its key as a key-down on the screen. A key from the name
  // field keeps the focus there, so that a phone keeps its keyboard up.
  function sendKey(init, {keepFocus = false} = {}) {
    if (!kitvuPage.running) {
      return;
    }
    if (!keepFocus) {
      canvas.focus({preventScroll: true});  // the keyboard's keys go on to the screen
    }
    // The screen takes the page's own keys also where the browser keeps them from the
    // keyboard (the jump keys Ctrl+F, Ctrl+L, Ctrl+R).
    Module.kitvuPageKey = true;
    try {
      canvas.dispatchEvent(new KeyboardEvent('keydown', Object.assign({bubbles: true}, init)));
    } finally {
      Module.kitvuPageKey = false;
    }
  }
  for (const button of document.querySelectorAll('#touch-keys button[data-key]')) {
    button.addEventListener('click', () => sendKey(
        {key: button.dataset.key, code: button.dataset.code || button.dataset.key}));
  }
  // Named as they are labelled, by the letter; the group says that they are Ctrl+letter.
  const letters = document.getElementById('jump-letters');
  for (let i = 0; i < 26; ++i) {
    const letter = String.fromCharCode(97 + i);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = letter.toUpperCase();
    button.title = 'Ctrl+' + letter.toUpperCase();
    button.addEventListener('click', () => sendKey(
        {key: letter, code: 'Key' + letter.toUpperCase(), ctrlKey: true}));
    letters.appendChild(button);
  }

  // The strip's 39 glyphs as buttons of a finger's size, each labelled with its character and
  // the letter that picks it: the screen's own strip is 16 pixels a glyph, a third of a finger
  // on a phone. They send the glyph's letter, as the keyboard does.
  const strip = document.getElementById('strip');
  const stripGlyphs = document.getElementById('strip-glyphs');
  const stripLetters = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLM';
  const stripButtons = [];
  for (const letter of stripLetters) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.letter = letter;
    const glyph = document.createElement('span');
    glyph.className = 'glyph';
    const label = document.createElement('span');
    label.className = 'letter';
    label.textContent = letter;
    button.append(glyph, label);
    button.addEventListener('click', () => sendKey(
        {key: letter, code: 'Key' + letter.toUpperCase(), shiftKey: letter < 'a'}));
    stripGlyphs.appendChild(button);
    stripButtons.push({button, glyph});
  }

  // The name mode's text field: a real one, so that a phone brings up its keyboard. Each
  // character typed goes to the program as its key; Enter (or Done) ends the name as on the
  // desktop, Esc too. The field then shows the name as the program holds it.
  const nameEntry = document.getElementById('name-entry');
  const nameField = document.getElementById('name-field');
  function keyOfCharacter(character) {
    const upper = character.toUpperCase();
    const code = /[a-z]/i.test(character) ? 'Key' + upper :
                 /[0-9]/.test(character) ? 'Digit' + character : '';
    return {key: character, code: code, shiftKey: character !== character.toLowerCase()};
  }
  nameField.addEventListener('beforeinput', (event) => {
    event.preventDefault();
    if (event.inputType.startsWith('insert') && event.data) {
      for (const character of event.data) {
        sendKey(keyOfCharacter(character), {keepFocus: true});
      }
    } else if (event.inputType === 'insertLineBreak') {
      sendKey({key: 'Enter', code: 'Enter'}, {keepFocus: true});
    }
  });
  nameField.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === 'Escape') {
      event.preventDefault();
      sendKey({key: event.key, code: event.key});
    }
  });
  document.getElementById('name-done').addEventListener(
      'click', () => sendKey({key: 'Enter', code: 'Enter'}));

  // The program's modes by their step numbers (core/steps.h).
  const modes = {
    120: 'the main mode: page the strip, jump, pick up to five glyphs, F1 removes one, Space ' +
         'for the face, Esc ends and writes the file',
    121: 'the face mode: Left simplified, Right traditional, Space for the symbol',
    122: 'the symbol mode: Up and Down step the symbol, Space for the name',
    123: 'the name mode: type the output file\'s name, Enter ends it',
  };
  const faces = ['simplified', 'traditional'];
  let picked = [];  // the characters picked, in order

  // The character of each glyph record of each face, found once from the program's table of
  // the records of the characters (plane 0 holds every character of the font).
  let names = null;
  function character(face, glyph) {
    if (!names) {
      names = [[], []];
      for (let c = 0x20; c < 0x10000; ++c) {
        for (const f of [0, 1]) {
          const record = Module._kitvu_glyph_of_character(f, c);
          if (record && !names[f][record]) {
            names[f][record] = String.fromCharCode(c);
          }
        }
      }
    }
    // A traditional record that two simplified forms share has the one name.
    return names[face][glyph] || names[face === 1 ? 0 : 1][glyph] || '';
  }

  // What the program says of itself each time something changed (web_main.cpp): the page
  // follows it with the strip's buttons, the name field and the live region.
  function showState(state) {
    const before = kitvuPage.state;
    kitvuPage.state = state;
    strip.hidden = !state || state.step !== 120;
    const naming = !!state && state.step === 123;
    if (naming !== !nameEntry.hidden) {
      nameEntry.hidden = !naming;
      if (naming) {
        nameField.value = '';
        nameField.placeholder = state.outputName;
        nameField.focus();
      } else if (state) {
        canvas.focus({preventScroll: true});
      }
    }
    if (!state) {
      return;
    }
    if (naming && before && before.step === 123 && before.outputName !== state.outputName) {
      nameField.value = state.outputName;
    }
    if (!before || before.stripCursor !== state.stripCursor || before.face !== state.face) {
      for (let place = 0; place < stripButtons.length; ++place) {
        const {button, glyph} = stripButtons[place];
        const shown = character(state.face, state.stripCursor - stripButtons.length + place);
        glyph.textContent = shown || '\u00A0';
        button.disabled = !shown;
      }
    }
    const news = [];
    if (!before || before.step !== state.step) {
      news.push(modes[state.step] ? 'Now ' + modes[state.step] + '.' : '');
    }
    if (before && before.face !== state.face) {
      news.push(`The ${faces[state.face]} face.`);
    }
    if (before && state.picks > before.picks) {
      picked = picked.slice(0, state.picks - 1);
      picked.push(character(state.face, state.lastPick));
      news.push(`Picked ${picked[picked.length - 1]}, ${state.picks} of 5.`);
    } else if (before && state.picks === before.picks && state.picks === 5 &&
               state.lastPick !== before.lastPick) {
      picked[4] = character(state.face, state.lastPick);
      news.push(`Picked ${picked[4]} in place of the fifth, 5 of 5.`);
    } else if (before && state.picks < before.picks) {
      const removed = picked.splice(state.picks);
      news.push(`Removed ${removed.join('')}, ${state.picks} of 5.`);
    } else if (!before) {
      picked = [];
    }
    if (before && before.step === 123 && state.step !== 123) {
      news.push(`The output name is ${state.outputName}.`);
    }
    if (news.join('') !== '') {
      say(news.filter((line) => line !== '').join(' '));
    }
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
  const renderNotice = document.getElementById('render-notice');
  const renderCopied = document.getElementById('render-copied');
  const renderCapped = document.getElementById('render-capped');
  const renderCopy = document.getElementById('render-copy');
  const renderDownload = document.getElementById('render-download');
  const renderControls = [];
  let renderReady = false;
  // The glyphs beyond the font and the narrow ones, the Japanese forms and the phrase faces'
  // tables, each fetched once, when first needed: their state is 'none', 'loading' or 'loaded';
  // `load` is the Promise of the fetch. While one fails it stays 'loading', tried again, and
  // the notice says so. `wanted` says whether the art just made waits for it.
  const extra = {
    glyphs: {state: 'none', file: 'kitvu.glyphs', what: 'the glyphs beyond the font',
             take: () => Module._kitvu_render_take_glyphs,
             wants: () => Module._kitvu_render_wants_glyphs()},
    japanese: {state: 'none', file: 'kitvu-japanese.glyphs', what: 'the Japanese forms',
               take: () => Module._kitvu_render_take_japanese,
               wants: () => Module._kitvu_render_wants_japanese()},
    faces: {state: 'none', file: 'kitvu.faces', what: 'the phrase faces\' tables',
            take: () => Module._kitvu_render_take_faces,
            wants: () => Module._kitvu_render_wants_faces()},
  };
  let artShown = false;  // the box shows art that Copy and Download can take

  function pendingFiles() {
    return Object.values(extra).filter((file) => file.state === 'loading');
  }

  function noticeOfPending() {
    const failing = pendingFiles().filter((file) => file.failure);
    renderNotice.classList.toggle('error', failing.length > 0);
    renderNotice.textContent = failing.map((file) =>
        `Could not load ${file.what} (${file.file}: ${file.failure}); trying again in ` +
        `${file.retryIn} s.`).join(' ');
  }

  async function fetchExtra(file) {
    file.state = 'loading';
    renderArt.dataset.pending = file.file;
    const bytes = await kitvuFetch(file.file, (error, seconds) => {
      console.warn(`${file.file}: ${error.message}`);
      file.failure = error.message;
      file.retryIn = seconds;
      noticeOfPending();
    });
    file.failure = '';
    // Kept for a visit without a network, also when it came before the service worker took
    // the page over.
    if (window.caches) {
      caches.open('kitvu-page').then((cache) => cache.put(file.file, new Response(bytes)))
          .catch(() => {});
    }
    const at = Module._malloc(bytes.length);
    Module.HEAPU8.set(bytes, at);
    if (file.take()(at, bytes.length)) {
      file.state = 'loaded';
    } else {
      file.state = 'loading';
      file.failure = 'not glyph data';
      file.retryIn = 0;
    }
    noticeOfPending();
    if (pendingFiles().length === 0) {
      delete renderArt.dataset.pending;
    }
    render();
  }
  // The art is made on the page's own thread as the text is typed: the box holds 5,000
  // characters (maxlength), few enough to draw between two keystrokes; a longer text, put in the
  // box by a script, is drawn up to that limit too, and the page says so.
  const renderLimit = 5000;

  // The text up to the limit, in characters (code points), and whether anything was left out.
  function limitedText(text) {
    if (text.length < renderLimit) {
      return [text, false];
    }
    const characters = Array.from(text.slice(0, 2 * renderLimit));
    return characters.length > renderLimit || text.length > 2 * renderLimit ?
      [characters.slice(0, renderLimit).join(''), true] :
      [text, renderText.value.length >= renderText.maxLength];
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
  // a wait of its own. Strings go through the heap, NUL-terminated, with their length, so that
  // a long paste fits and a NUL in the text is drawn as kitvu render draws it.
  function heapBytes(bytes) {
    const at = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    return at;
  }

  // A character of the missing-glyph note: one that shows nothing (a control character, a
  // space, a format or combining character) is named by its code.
  function shownCharacter(character) {
    if (/^[\p{C}\p{Z}\p{M}]$/u.test(character)) {
      return 'U+' + character.codePointAt(0).toString(16).toUpperCase().padStart(4, '0');
    }
    return character;
  }

  function showArt(ready, label) {
    artShown = ready;
    renderCopy.disabled = !ready;
    renderDownload.disabled = !ready;
    renderArt.setAttribute('aria-label', label);
  }

  function render() {
    if (!renderReady) {
      return;
    }
    // Composed as kitvu render composes its text (NFC), which the page's build leaves to it.
    const [text, capped] = limitedText(renderText.value.normalize('NFC'));
    renderCapped.hidden = !capped;
    const encoder = new TextEncoder();
    const textBytes = encoder.encode(text);
    const textAt = heapBytes(textBytes);
    const optionsAt = heapBytes(encoder.encode(renderArguments()));
    const html = Module.UTF8ToString(Module._kitvu_render(textAt, textBytes.length, optionsAt));
    Module._free(textAt);
    Module._free(optionsAt);
    const error = Module.UTF8ToString(Module._kitvu_render_error());
    if (error !== '') {
      // No art of other choices stays up for Copy and Download.
      renderArt.textContent = '';
      renderArt.removeAttribute('style');
      renderArt.classList.remove('pending');
      renderMissing.hidden = false;
      renderMissing.classList.add('error');
      renderMissing.textContent = error;
      showArt(false, 'No art: ' + error);
      return;
    }
    renderMissing.classList.remove('error');
    const missing = Module.UTF8ToString(Module._kitvu_render_missing()).split(' ')
        .filter((code) => code !== '').map((code) => String.fromCodePoint(parseInt(code, 16)));
    const wanted = Object.values(extra).filter((file) => file.state !== 'loaded' && file.wants());
    for (const file of wanted) {
      if (file.state === 'none') {
        file.load = fetchExtra(file);
      }
    }
    // While what it needs is on its way, the box says so rather than draw □ (or a face one
    // character at a time).
    const waiting = wanted.filter((file) => file.state === 'loading');
    if (waiting.length > 0) {
      renderArt.textContent = `Loading ${waiting.map((file) => file.what).join(' and ')} ` +
          `for ${waiting.includes(extra.glyphs) ? missing.map(shownCharacter).join(' ') :
                                                   'this face'}…`;
      renderArt.removeAttribute('style');
      renderArt.classList.add('pending');
      renderMissing.hidden = true;
      showArt(false, renderArt.textContent);
      return;
    }
    // The art comes as kitvu render --format=html-fragment writes it: a <pre> with its colours.
    const box = document.createElement('div');
    box.innerHTML = html;
    const pre = box.querySelector('pre');
    renderArt.classList.remove('pending');
    renderArt.innerHTML = pre ? pre.innerHTML : '';
    renderArt.style.cssText = pre ? pre.style.cssText : '';
    delete renderMissing.dataset.download;
    renderMissing.hidden = missing.length === 0;
    renderMissing.textContent = 'Not in the font, shown as \u25A1: ' +
        missing.map(shownCharacter).join(' ');
    showArt(text !== '', text === '' ? 'The art (empty)' : 'The art of: ' + text);
  }
  renderText.addEventListener('input', render);

  renderCopy.addEventListener('click', async () => {
    if (!artShown) {
      return;
    }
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
    await Promise.all(Object.values(extra).map((file) => file.load));
    const wanted = downloadFormats[format];
    const lines = renderArguments().split('\n').filter(
        (line) => line !== '' && (wanted.scales || !line.startsWith('--scale=')));
    const options = lines.concat(wanted.options).join('\n');
    const [text] = limitedText(renderText.value.normalize('NFC'));
    const encoder = new TextEncoder();
    const textBytes = encoder.encode(text);
    const textAt = heapBytes(textBytes);
    const optionsAt = heapBytes(encoder.encode(options));
    const at = Module._kitvu_render_file(textAt, textBytes.length, optionsAt);
    Module._free(textAt);
    Module._free(optionsAt);
    if (!at) {
      throw new Error(Module.UTF8ToString(Module._kitvu_render_error()) ||
                      'the file cannot be made');
    }
    const bytes = Module.HEAPU8.slice(at, at + Module._kitvu_render_file_size());
    if (format !== 'png') {
      return bytes;
    }
    // The records of the picture, encoded by the PNG module with the same options.
    const pictures = await loadPictureEncoder();
    const records = pictures._malloc(bytes.length + 1);
    pictures.HEAPU8.set(bytes, records);
    const optionBytes = encoder.encode(options + '\0');
    const pictureOptions = pictures._malloc(optionBytes.length);
    pictures.HEAPU8.set(optionBytes, pictureOptions);
    const png = pictures._kitvu_picture_png(records, bytes.length, pictureOptions);
    pictures._free(records);
    pictures._free(pictureOptions);
    if (!png) {
      throw new Error(pictures.UTF8ToString(pictures._kitvu_picture_error()));
    }
    return pictures.HEAPU8.slice(png, png + pictures._kitvu_picture_size());
  }
  kitvuPage.renderFile = renderFile;

  renderDownload.addEventListener('click', async () => {
    if (!artShown) {
      return;
    }
    const format = document.getElementById('render-format').value;
    try {
      save(downloadFormats[format].name, await renderFile(format), downloadFormats[format].type);
      renderCopied.textContent = `Downloaded ${downloadFormats[format].name}.`;
      setTimeout(() => { renderCopied.textContent = ''; }, 1500);
      if (renderMissing.dataset.download) {
        // The note of a download that failed gives way to the art's own again.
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
    onKitvuState: showState,
    onKitvuFailure(reason) {
      kitvuPage.running = false;
      status.textContent = 'kitvu stopped on an internal error: ' + reason;
      result.hidden = true;
    },
    onAbort(reason) {
      kitvuPage.running = false;
      status.textContent = 'kitvu could not start: ' + reason;
    },
    preRun: [() => {
      // The font goes into the in-memory file system and the narrow glyphs into the heap
      // before main() runs.
      if (!kitvuFirstLoad) {
        return;
      }
      Module.addRunDependency('kitvu-first-load');
      Promise.all([kitvuFirstLoad.font, kitvuFirstLoad.narrow]).then(([font, narrow]) => {
        Module.FS.writeFile('/kitvu.fnt', font);
        Module.kitvuNarrow = narrow;
        Module.removeRunDependency('kitvu-first-load');
      }, (error) => {
        status.textContent = 'kitvu could not start: ' + error.message;
      });
    }, () => startRun()],
    onRuntimeInitialized() {
      // Without them (a damaged file) a Latin text fetches kitvu.glyphs, which hold them too.
      const narrow = Module.kitvuNarrow;
      if (narrow) {
        const at = Module._malloc(narrow.length);
        Module.HEAPU8.set(narrow, at);
        if (!Module._kitvu_render_take_narrow(at, narrow.length)) {
          console.warn('kitvu-narrow.glyphs is not glyph data');
        }
        delete Module.kitvuNarrow;
      }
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
