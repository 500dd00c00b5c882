// The page's copy of kitvu.fnt comes packed (tools/mkpagefont makes it): the same bytes, less
// the traditional records that equal the simplified ones, with the left bytes of every glyph
// row before the right bytes, so that it compresses well. unpackKitvuFont gives the font's own
// bytes back, or throws when the pack is cut short.
'use strict';

function unpackKitvuFont(pack) {
  const recordsPerFace = 4418;
  const recordBytes = 32;
  const faceBytes = recordsPerFace * recordBytes;
  const magic = 'KVFP1\n';
  const flagBytes = Math.ceil(recordsPerFace / 8);
  for (let i = 0; i < magic.length; ++i) {
    if (pack[i] !== magic.charCodeAt(i)) {
      throw new Error('kitvu.fnt.pack is not a packed kitvu font');
    }
  }
  const flags = pack.subarray(magic.length, magic.length + flagBytes);
  let same = 0;
  for (let record = 0; record < recordsPerFace; ++record) {
    same += (flags[record >> 3] >> (record & 7)) & 1;
  }
  const keptBytes = (2 * recordsPerFace - same) * recordBytes;
  const start = magic.length + flagBytes;
  if (pack.length < start + keptBytes) {
    throw new Error(`kitvu.fnt.pack is cut short (${pack.length} bytes)`);
  }
  const halves = pack.subarray(start, start + keptBytes);
  const title = pack.subarray(start + keptBytes);
  const kept = new Uint8Array(keptBytes);
  const half = keptBytes / 2;
  for (let i = 0; i < half; ++i) {
    kept[2 * i] = halves[i];
    kept[2 * i + 1] = halves[half + i];
  }
  const font = new Uint8Array(2 * faceBytes + title.length);
  font.set(kept.subarray(0, faceBytes), 0);
  let next = faceBytes;  // the next kept traditional record
  for (let record = 0; record < recordsPerFace; ++record) {
    const at = record * recordBytes;
    if ((flags[record >> 3] >> (record & 7)) & 1) {
      font.copyWithin(faceBytes + at, at, at + recordBytes);
    } else {
      font.set(kept.subarray(next, next + recordBytes), faceBytes + at);
      next += recordBytes;
    }
  }
  font.set(title, 2 * faceBytes);
  return font;
}
