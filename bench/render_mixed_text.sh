#!/usr/bin/env bash
# kitvu render on mixed text against pure hanzi and dd: 100,000 characters of hanzi, kana,
# hangul and Latin words (a fixed random mix) and 100,000 level-one hanzi, both in lines of
# about 40 columns, wrapped at 80, to /dev/null, to a file and to a pipe read by cat; dd copies
# each art's bytes to the same target as the bound. Per character the mixed text should cost no
# more than the hanzi, and to a file or a pipe stay within 1.5 times dd. Then the peak RSS of
# kitvu render at 10 MB and 100 MB of mixed input (memory stays flat).
#
#   bench/render_mixed_text.sh [BUILD_FOLDER] [BEFORE_BUILD_FOLDER]
#   With a second build (the program as it was), its pure-hanzi figure is measured in the same
#   rounds. KITVU_BENCH_ROUNDS (default 5) rounds of KITVU_BENCH_REPEAT (default 5) runs of each
#   command, the commands taking turns; figures are medians of whole processes.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
rounds=${KITVU_BENCH_ROUNDS:-5}
repeat=${KITVU_BENCH_REPEAT:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PYTHON'
import random, sys
work = sys.argv[1]
random.seed(1)
hanzi = [bytes([lead, trail]).decode('gb2312') for lead in range(0xB0, 0xD8)
         for trail in range(0xA1, 0xFF) if lead < 0xD7 or trail <= 0xF9]
kana = [chr(c) for c in range(0x3041, 0x3094)] + [chr(c) for c in range(0x30A1, 0x30F7)]
hangul = [chr(c) for c in range(0xAC00, 0xD7A4)]
words = ['the', 'quick', 'brown', 'fox', 'render', 'text', 'art', 'kitvu', 'Unicode', 'hello']

def lines(pick, total):
    out, line, columns, count = [], [], 0, 0
    while count < total:
        piece = pick()
        line.append(piece)
        count += len(piece)
        columns += sum(2 if ord(c) > 0x2E80 else 1 for c in piece)
        if columns >= 40:
            out.append(''.join(line))
            line, columns = [], 0
    out.append(''.join(line))
    return '\n'.join(out) + '\n'

def mixed():
    r = random.random()
    if r < 0.4:
        return random.choice(hanzi)
    if r < 0.6:
        return random.choice(kana)
    if r < 0.8:
        return random.choice(hangul)
    return ' ' + random.choice(words) + ' '

open(f'{work}/mixed', 'w').write(lines(mixed, 100000))
open(f'{work}/hanzi', 'w').write(lines(lambda: random.choice(hanzi), 100000))
PYTHON

characters() { python3 -c 'import sys; print(len(open(sys.argv[1]).read().replace("\n", "")))' "$1"; }
declare -A count
for input in mixed hanzi; do count[$input]=$(characters "$work/$input"); done

run_now() { "$build/kitvu" render --font="$build/kitvu.fnt" --width=80 --ink='#' <"$1"; }
run_before() { "$before/kitvu" render --font="$before/kitvu.fnt" --width=80 --ink='#' <"$1"; }
run_dd() { dd if="$1.art" bs=256K status=none; }
for input in mixed hanzi; do run_now "$work/$input" >"$work/$input.art"; done

to_target() {
    local target=$1
    shift
    case $target in
        null) "$@" >/dev/null ;;
        file) "$@" >"$work/out" ;;
        pipe) "$@" | cat >/dev/null ;;
    esac
}
sample() {
    local input=$1 target=$2 command=$3
    if [[ $target == file ]]; then
        # A new file each run, the run before's pages written back first (not timed): else
        # truncating up to 26 MB of page cache and its write-back would be charged to whichever
        # command comes next.
        rm -f "$work/out"
        sync
    fi
    local start=${EPOCHREALTIME/./}
    to_target "$target" "run_$command" "$work/$input"
    local end=${EPOCHREALTIME/./}
    echo $((end - start)) >>"$work/samples-$input-$target-$command"
}
source "$(dirname "$0")/bench_common.sh"

commands=(now dd)
[[ -n $before ]] && commands+=(before)
echo "kitvu render, mixed text and hanzi: $rounds rounds, medians of whole processes" >&2
for ((round = 1; round <= rounds; ++round)); do
    for target in null file pipe; do
        for ((i = 0; i < repeat; ++i)); do
            for input in mixed hanzi; do
                for command in "${commands[@]}"; do
                    [[ $command == before && $input == mixed ]] && continue
                    sample "$input" "$target" "$command"
                done
            done
        done
    done
    echo "  round $round of $rounds done" >&2
done

ns() { awk -v us="$1" -v n="$2" 'BEGIN { printf "%.0f", us * 1000 / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "Nanoseconds per character (mixed: ${count[mixed]} characters, art of $(wc -c <"$work/mixed.art") bytes; hanzi: ${count[hanzi]}, art of $(wc -c <"$work/hanzi.art") bytes), medians:"
echo
header="| to | mixed | hanzi | mixed / hanzi per character | dd of the mixed art | mixed / dd |"
[[ -n $before ]] && header+=" hanzi before |"
echo "$header"
echo "$header" | sed 's/[^|]*/---/g; s/^---//; s/---$//'
for target in null file pipe; do
    m=$(median "$work/samples-mixed-$target-now")
    h=$(median "$work/samples-hanzi-$target-now")
    d=$(median "$work/samples-mixed-$target-dd")
    where=$([[ $target == null ]] && echo "/dev/null" || ([[ $target == file ]] && echo "a file" || echo "a pipe"))
    row="| $where | $(ns "$m" "${count[mixed]}") | $(ns "$h" "${count[hanzi]}") | $(ratio "$(ns "$m" "${count[mixed]}")" "$(ns "$h" "${count[hanzi]}")") | $(ns "$d" "${count[mixed]}") | $(ratio "$m" "$d") |"
    if [[ -n $before ]]; then
        b=$(median "$work/samples-hanzi-$target-before")
        row+=" $(ns "$b" "${count[hanzi]}") |"
    fi
    echo "$row"
done

# Peak memory: the same mixed text repeated to 10 MB and 100 MB.
echo
echo "| input | peak RSS of kitvu render |"
echo "|---|---|"
for megabytes in 10 100; do
    python3 -c 'import sys
text = open(sys.argv[1]).read()
out = open(sys.argv[2], "w")
size = 0
while size < int(sys.argv[3]) << 20:
    out.write(text)
    size += len(text.encode())' "$work/mixed" "$work/big" "$megabytes"
    rss=$( { /usr/bin/time -f '%M' "$build/kitvu" render --font="$build/kitvu.fnt" --width=80 \
        <"$work/big" >/dev/null; } 2>&1 | tail -1)
    echo "| $megabytes MB of mixed text | $((rss / 1024)) MB |"
done
