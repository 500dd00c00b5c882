#!/usr/bin/env python3
"""How much of real text `kitvu render` shows as □: each corpus of bench/text_corpus.py goes
through the program as a user would pipe it (`kitvu render --width=0 < FILE`); the characters
it names on standard error as shown as □ are counted in the text (composed to NFC, as the
program reads it). Prints, per corpus, the characters, the share shown as □, the lines that
hold one, and the most frequent misses.

Usage: bench/coverage.py [BUILD] [CORPUS]   (default build and build/text-corpus)
"""
import collections
import os
import re
import subprocess
import sys
import unicodedata


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else 'build'
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, 'text-corpus')
    program = os.path.join(build, 'kitvu')
    font = os.path.join(build, 'kitvu.fnt')
    print('| text | characters | shown as □ | share | lines with a □ | top misses |')
    print('|---|---|---|---|---|---|')
    for name in ('simplified', 'traditional', 'japanese', 'korean'):
        path = os.path.join(corpus, name + '.txt')
        with open(path, 'rb') as f:
            run = subprocess.run([program, 'render', '--width=0', '--font=' + font], stdin=f,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
        missing = {chr(int(code, 16)) for code in
                   re.findall(r'^kitvu: U\+([0-9A-F]+) ', run.stderr.decode('utf-8', 'replace'),
                              re.M)}
        with open(path, encoding='utf-8') as f:
            lines = [unicodedata.normalize('NFC', line.rstrip('\n')) for line in f]
        characters = sum(len(line) for line in lines)
        counts = collections.Counter(c for line in lines for c in line if c in missing)
        shown = sum(counts.values())
        with_box = sum(1 for line in lines if any(c in missing for c in line))
        top = ', '.join(f'{c} U+{ord(c):04X} ({n})' for c, n in counts.most_common(5)) or '–'
        print(f'| {name} | {characters:,} | {shown:,} | {100 * shown / characters:.5f} % | '
              f'{with_box:,} of {len(lines):,} | {top} |')
    return 0


if __name__ == '__main__':
    sys.exit(main())
