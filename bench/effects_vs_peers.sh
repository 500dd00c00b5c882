#!/usr/bin/env bash
# kitvu render in every style and format (plain text, terminal colour, HTML, SVG) against dd
# copying the same bytes (the bandwidth bound of the target) and toilet doing the nearest it
# can (--gay, -F border, -E html, -E svg, -E irc on the font that `kitvu font --export=flf`
# writes); the peak memory of SVG at 10,000, 100,000 and 1,000,000 hanzi; PNG of 1,000,000
# hanzi against text of the same input, both to a file, and its peak memory and size (against
# zlib level 9 of the same rows) at 1,000,000 and 10,000,000 hanzi.
#
#   bench/effects_vs_peers.sh [BUILD_FOLDER]   (default: build; needs toilet, GNU time)
#   KITVU_BENCH_ROUNDS (default 5): in each round every command runs once, the commands taking
#   turns, so that a change in the machine's load falls on all of them. Figures are medians of
#   the wall times of whole processes. Goal: kitvu within 4 x dd to /dev/null and 2 x dd to a
#   file; PNG within 3 x text, in at most 64 MB, at most 10 % larger than level 9.
#
# Input: 100,000 random level-one hanzi (the same every run) in lines of 10, wrapped at 80
# columns; colour is --color=always --rainbow in 24-bit colour.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${KITVU_BENCH_ROUNDS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kitvu=$build/kitvu
font=$work/kitvu.fnt
cp "$build/kitvu.fnt" "$font"
"$kitvu" font --export=flf --font="$font" >"$work/kitvu.flf"

source "$(dirname "$0")/bench_common.sh"
hanzi 100000 10 >"$work/input"

styles=(pixels wide half quadrant braille)
formats=(text ansi html svg)
options() {
    case $1 in
        text) echo "" ;;
        ansi) echo "--color=always --rainbow" ;;
        html) echo "--format=html" ;;
        svg) echo "--format=svg" ;;
    esac
}
export COLORTERM=truecolor

# The art of each combination, which dd copies.
for style in "${styles[@]}"; do
    for format in "${formats[@]}"; do
        # shellcheck disable=SC2046
        "$kitvu" render --font="$font" --width=80 --style="$style" $(options "$format") \
            <"$work/input" >"$work/art-$style-$format"
    done
done

# Microseconds of one run, appended to the samples of NAME.
sample() {
    local name=$1 target=$2
    shift 2
    # Each run writes a new file, after the run before's pages are written back (not timed):
    # truncating them (up to 200 MB of page cache) or writing them back would be charged to
    # whichever command comes next.
    rm -f "$work/out"
    [[ $target == null ]] || sync
    local start=${EPOCHREALTIME/./}
    if [[ $target == null ]]; then "$@" >/dev/null; else "$@" >"$work/out"; fi
    local end=${EPOCHREALTIME/./}
    echo $((end - start)) >>"$work/samples-$name"
}
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Each format's options worked out once, not in the timed command: a command substitution
# there forks the shell, a few tenths of a millisecond charged to kitvu alone.
declare -A format_options
for format in "${formats[@]}"; do format_options[$format]=$(options "$format"); done
render() {
    local style=$1 format=$2
    # shellcheck disable=SC2086
    "$kitvu" render --font="$font" --width=80 --style="$style" ${format_options[$format]} \
        <"$work/input"
}
copy() { dd if="$1" bs=256K status=none; }
toilet_as() { toilet -w 80 -d "$work" -f kitvu "$@" <"$work/input"; }

echo "kitvu render's effects: $rounds rounds, medians of whole processes" >&2
for ((round = 1; round <= rounds; ++round)); do
    for style in "${styles[@]}"; do
        for format in "${formats[@]}"; do
            for target in null file; do
                sample "kitvu-$style-$format-$target" $target render "$style" "$format"
                sample "dd-$style-$format-$target" $target copy "$work/art-$style-$format"
            done
        done
    done
    sample toilet-gay null toilet_as --gay
    sample toilet-border null toilet_as -F border
    sample toilet-html null toilet_as -E html
    sample toilet-svg null toilet_as -E svg
    sample toilet-irc null toilet_as -E irc
    sample kitvu-irc null "$kitvu" render --font="$font" --width=80 --format=irc --rainbow \
        --style=half <"$work/input"
    sample kitvu-border null "$kitvu" render --font="$font" --width=80 --border <"$work/input"
    echo "  round $round of $rounds done" >&2
done

echo
echo "100,000 hanzi in lines of 10, medians (ms); ratio = kitvu / dd of the same bytes:"
echo
echo "| style | format | bytes | kitvu, /dev/null | dd, /dev/null | ratio | kitvu, file | dd, file | ratio |"
echo "|---|---|---|---|---|---|---|---|---|"
for style in "${styles[@]}"; do
    for format in "${formats[@]}"; do
        kn=$(median "$work/samples-kitvu-$style-$format-null")
        dn=$(median "$work/samples-dd-$style-$format-null")
        kf=$(median "$work/samples-kitvu-$style-$format-file")
        df=$(median "$work/samples-dd-$style-$format-file")
        echo "| $style | $format | $(wc -c <"$work/art-$style-$format") | $(ms "$kn") | $(ms "$dn") | $(ratio "$kn" "$dn") | $(ms "$kf") | $(ms "$df") | $(ratio "$kf" "$df") |"
    done
done

echo
echo "Against toilet on the exported font, to /dev/null (ms):"
echo
echo "| what | toilet | kitvu | toilet / kitvu |"
echo "|---|---|---|---|"
pair() {
    local t k
    t=$(median "$work/samples-toilet-$2")
    k=$(median "$work/samples-kitvu-$3")
    echo "| $1 | $(ms "$t") | $(ms "$k") | $(ratio "$t" "$k") |"
}
pair "rainbow (toilet --gay; kitvu --rainbow, pixels, 24-bit)" gay pixels-ansi-null
pair "border (-F border; --border)" border border
pair "HTML (-E html; --format=html)" html pixels-html-null
pair "SVG (-E svg; --format=svg)" svg pixels-svg-null
pair "IRC (-E irc; --format=irc --rainbow --style=half)" irc irc

echo
echo "Peak RSS of kitvu render --format=svg (to a file), by input:"
echo
echo "| hanzi | SVG bytes | peak RSS |"
echo "|---|---|---|"
for count in 10000 100000 1000000; do
    hanzi "$count" 40 >"$work/svg-input"
    rss=$(/usr/bin/time -f %M "$kitvu" render --font="$font" --format=svg \
        <"$work/svg-input" 2>&1 >"$work/out" | tail -1)
    echo "| $count | $(wc -c <"$work/out") | $rss KB |"
done

# PNG: 1,000,000 hanzi in lines of 40, PNG (unwrapped, by default) and text (at 80 columns,
# the same lines) to a file in turns.
hanzi 1000000 40 >"$work/png-input"
png_render() { "$kitvu" render --font="$font" "$@" <"$work/png-input"; }
for ((round = 1; round <= rounds; ++round)); do
    sample png-1m file png_render --format=png
    sample text-1m file png_render --width=80
done
pm=$(median "$work/samples-png-1m")
tm=$(median "$work/samples-text-1m")
echo
echo "PNG and text of 1,000,000 hanzi in lines of 40, to a file, medians (ms):"
echo
echo "| PNG | text | PNG / text |"
echo "|---|---|---|"
echo "| $(ms "$pm") | $(ms "$tm") | $(ratio "$pm" "$tm") |"

# The PNG's rows inflated and deflated again at zlib's level 9, for the size against it.
level9() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, idat = 8, b""
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"IDAT":
        idat += data[at + 8:at + 8 + length]
    at += 12 + length
print(len(zlib.compress(zlib.decompress(idat), 9)) + (len(data) - len(idat)))
PY
}
echo
echo "Peak RSS and size of kitvu render --format=png (to a file), by input (lines of 40):"
echo
echo "| hanzi | PNG bytes | level 9 of its rows | PNG / level 9 | peak RSS |"
echo "|---|---|---|---|---|"
for count in 1000000 10000000; do
    hanzi "$count" 40 >"$work/png-input"
    rss=$(/usr/bin/time -f %M "$kitvu" render --font="$font" --format=png \
        <"$work/png-input" 2>&1 >"$work/out" | tail -1)
    bytes=$(wc -c <"$work/out")
    nine=$(level9 "$work/out")
    echo "| $count | $bytes | $nine | $(awk -v a="$bytes" -v b="$nine" 'BEGIN { printf "%.3f", a / b }') | $rss KB |"
done
