#!/usr/bin/env python3
"""Builds the real-text corpus that bench/coverage.sh measures, from Debian's packages: one
UTF-8 file per script in OUT (default build/text-corpus):

  simplified.txt   fortunes-zh (chinese, tang300, song100), manpages-zh (zh_CN), the zh_CN
                   translation catalogues
  traditional.txt  manpages-zh (zh_TW), the zh_TW translation catalogues
  japanese.txt     manpages-ja, the ja translation catalogues
  korean.txt       the ko translation catalogues and manual pages

Catalogues are read from the .mo files installed under /usr/share/locale (every package that
is installed brings its own), manual pages from their roff sources with the requests and
escapes taken out. Tabs become spaces and other control characters are dropped, as a user
would paste the text; each message or paragraph is one line.

Usage: bench/text_corpus.py [OUT]
"""
import glob
import gzip
import os
import re
import struct
import sys
import unicodedata

MINIMUM = 100_000  # characters each corpus must hold


def mo_messages(path):
    """The translated strings of a .mo catalogue, decoded by its own charset."""
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < 28:
        return []
    magic = struct.unpack('<I', data[:4])[0]
    order = '<' if magic == 0x950412de else '>'
    _, count, _, translations = struct.unpack(order + '4I', data[4:20])
    raw = []
    for i in range(count):
        length, offset = struct.unpack(order + '2I', data[translations + 8 * i:translations + 8 * i + 8])
        raw.append(data[offset:offset + length])
    charset = 'utf-8'
    if raw:
        found = re.search(rb'charset=([-\w]+)', raw[0])
        if found:
            charset = found.group(1).decode('ascii')
    messages = []
    for text in raw[1:]:  # the first is the header
        for form in text.split(b'\0'):  # plural forms
            try:
                messages.append(form.decode(charset))
            except (LookupError, UnicodeDecodeError):
                pass
    return messages


ESCAPES = re.compile(r'\\(f\[[^]]*\]|f.|s[-+]?\d+|\(..|\[[^]]*\]|[-e&|^0 ]|\*.|n.|.)')


def man_text(path):
    """The running text of a roff manual page."""
    opener = gzip.open if path.endswith('.gz') else open
    try:
        with opener(path, 'rt', encoding='utf-8') as f:
            lines = f.read().splitlines()
    except (UnicodeDecodeError, OSError):
        return []
    out = []
    for line in lines:
        if line.startswith(('.', "'")):
            parts = line.split(None, 1)
            # Headings and tagged paragraphs carry text in their arguments.
            if len(parts) == 2 and parts[0] in ('.SH', '.SS', '.B', '.I', '.BR', '.IR', '.BI', '.IP', '.TP'):
                line = parts[1].replace('"', '')
            else:
                continue
        text = ESCAPES.sub(lambda m: '-' if m.group(1) == '-' else '', line).strip()
        if text:
            out.append(text)
    return out


def fortunes(path):
    try:
        with open(path, encoding='utf-8') as f:
            text = f.read()
    except (UnicodeDecodeError, OSError):
        return []
    text = re.sub(r'\x1b\[[0-9;]*m', '', text)  # the colours of some fortunes
    return [line for line in text.splitlines() if line.strip() and line.strip() != '%']


def cleaned(line):
    line = line.replace('\t', ' ')
    return ''.join(c for c in line if c == ' ' or unicodedata.category(c) != 'Cc').strip()


def catalogue_lines(language):
    lines = []
    for path in sorted(glob.glob(f'/usr/share/locale/{language}/LC_MESSAGES/*.mo')):
        for message in mo_messages(path):
            lines.extend(message.splitlines())
    return lines


def man_lines(language):
    lines = []
    for path in sorted(glob.glob(f'/usr/share/man/{language}/man*/*')):
        lines.extend(man_text(path))
    return lines


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'build/text-corpus'
    os.makedirs(out, exist_ok=True)
    corpora = {
        'simplified': [fortunes(f'/usr/share/games/fortunes/{name}')
                       for name in ('chinese', 'tang300', 'song100')] +
                      [man_lines('zh_CN'), catalogue_lines('zh_CN')],
        'traditional': [man_lines('zh_TW'), catalogue_lines('zh_TW')],
        'japanese': [man_lines('ja'), catalogue_lines('ja')],
        'korean': [man_lines('ko'), catalogue_lines('ko')],
    }
    short = []
    for name, parts in corpora.items():
        lines = [cleaned(line) for part in parts for line in part]
        lines = [line for line in lines if line]
        text = '\n'.join(lines) + '\n'
        with open(os.path.join(out, name + '.txt'), 'w', encoding='utf-8') as f:
            f.write(text)
        characters = len(text) - len(lines)
        print(f'{name}: {len(lines)} lines, {characters} characters')
        if characters < MINIMUM:
            short.append(name)
    if short:
        print('text_corpus: fewer than 100,000 characters in ' + ', '.join(short) +
              ' (install more packages with translations)', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
