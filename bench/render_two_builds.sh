#!/usr/bin/env bash
# kitvu render of two builds side by side, on the runs where the drawing threads matter: 100,000
# level-one hanzi in lines of 10 and 100,000 characters of mixed text (hanzi, kana, hangul,
# Latin words) in lines of about 40 columns, as text, rainbow colour codes (--color=always), HTML and SVG, wrapped at 80,
# to a file; and 1,000,000 hanzi (about 260 MB of art) to a file on disk and on /dev/shm.
#
#   bench/render_two_builds.sh BUILD_FOLDER OTHER_BUILD_FOLDER
#   KITVU_BENCH_ROUNDS (default 15) rounds; in each, every command runs once with each build,
#   the builds taking turns (which goes first alternates), so that a change in the machine's
#   load falls on both. For each run: the median wall and CPU (user + system) time of whole
#   processes, the ratio of the medians (second build / first), and the spread of the ratios
#   of single rounds (their 10th and 90th percentiles), which says how noisy the machine was.
set -euo pipefail

first=$(cd "$1" && pwd)
second=$(cd "$2" && pwd)
rounds=${KITVU_BENCH_ROUNDS:-15}
work=$(mktemp -d -p "${TMPDIR:-/var/tmp}")
shm=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work" "$shm"' EXIT

source "$(dirname "$0")/bench_common.sh"
hanzi 100000 10 >"$work/hanzi"
hanzi 1000000 10 >"$work/hanzi1m"
python3 - "$work/mixed" <<'PYTHON'
import random, sys
random.seed(1)
hanzi = [bytes([lead, trail]).decode('gb2312') for lead in range(0xB0, 0xD8)
         for trail in range(0xA1, 0xFF) if lead < 0xD7 or trail <= 0xF9]
kana = [chr(c) for c in range(0x3041, 0x3094)]
hangul = [chr(c) for c in range(0xAC00, 0xAD00)]
words = ['the', 'quick', 'brown', 'fox', 'render', 'text', 'art', 'kitvu', 'Unicode', 'hello']
lines, count = [], 0
while count < 100000:
    line, columns = '', 0
    while columns < 40:
        kind = random.random()
        if kind < 0.15:
            word = random.choice(words) + ' '
            line, columns, count = line + word, columns + len(word), count + len(word)
        else:
            pool = hanzi if kind < 0.7 else kana if kind < 0.85 else hangul
            line, columns, count = line + random.choice(pool), columns + 2, count + 1
    lines.append(line)
open(sys.argv[1], 'w').write('\n'.join(lines) + '\n')
PYTHON

python3 - "$first" "$second" "$rounds" "$work" "$shm" <<'PYTHON'
import os, resource, statistics, subprocess, sys, time
first, second, rounds, work, shm = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
runs = [
    ('100k hanzi, text, file', 'hanzi', ['--ink=#'], work),
    ('100k mixed, text, file', 'mixed', ['--ink=#'], work),
    ('100k hanzi, rainbow colour, file', 'hanzi', ['--rainbow', '--color=always'], work),
    ('100k mixed, rainbow colour, file', 'mixed', ['--rainbow', '--color=always'], work),
    ('100k hanzi, html, file', 'hanzi', ['--format=html'], work),
    ('100k hanzi, svg, file', 'hanzi', ['--format=svg'], work),
    ('1m hanzi, text, file on disk', 'hanzi1m', ['--ink=#'], work),
    ('1m hanzi, text, /dev/shm', 'hanzi1m', ['--ink=#'], shm),
]

def run(build, name, options, folder):
    command = [build + '/kitvu', 'render', '--font=' + build + '/kitvu.fnt', '--width=80'] + options
    target = os.path.join(folder, 'out')
    with open(os.path.join(work, name), 'rb') as text, open(target, 'wb') as out:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, stdin=text, stdout=out, check=True)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    size = os.path.getsize(target)
    os.unlink(target)
    return wall, cpu, size

def spread(a, b):
    ratios = sorted(y / x for x, y in zip(a, b))
    return ratios[len(ratios) // 10], ratios[(9 * len(ratios)) // 10]

print(f'{rounds} rounds; times in ms, medians; ratio = second / first [10th-90th percentile of single rounds]')
print(f'first:  {first}\nsecond: {second}')
for label, name, options, folder in runs:
    walls = {first: [], second: []}
    cpus = {first: [], second: []}
    for r in range(rounds):
        for build in ((first, second) if r % 2 == 0 else (second, first)):
            wall, cpu, size = run(build, name, options, folder)
            walls[build].append(wall)
            cpus[build].append(cpu)
    w1, w2 = statistics.median(walls[first]), statistics.median(walls[second])
    c1, c2 = statistics.median(cpus[first]), statistics.median(cpus[second])
    wl, wh = spread(walls[first], walls[second])
    cl, ch = spread(cpus[first], cpus[second])
    print(f'{label} ({size / 1e6:.0f} MB of art): wall {w1 * 1e3:.0f} / {w2 * 1e3:.0f} = {w2 / w1:.2f} '
          f'[{wl:.2f}-{wh:.2f}]; cpu {c1 * 1e3:.0f} / {c2 * 1e3:.0f} = {c2 / c1:.2f} [{cl:.2f}-{ch:.2f}]',
          flush=True)
PYTHON
