#!/usr/bin/env bash
# kitvu render's pictures at sizes beyond libpng's defaults, checked from outside as a user
# meets them: a line of 62,501 hanzi is a valid 1,000,016 x 16 PNG with nothing said about it,
# a picture of more than a million rows is made in bounded memory, one wider than PNG allows is
# refused with the reason, and a full temporary folder is named as what is full, not standard
# output.
# Usage: render_picture_test.sh PROGRAM [SANITISED (ON|OFF)]
set -euo pipefail
program=$1
sanitised=${2:-OFF}
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# A valid PNG of WIDTHxHEIGHT, as pngcheck reads it (libpng read back where it is missing).
check_png() {
    local file=$1 size=$2
    if command -v pngcheck >/dev/null; then
        pngcheck "$file" >"$scratch/pngcheck.out" 2>&1 ||
            fail "pngcheck finds $file damaged: $(cat "$scratch/pngcheck.out")"
        grep -q "($size," "$scratch/pngcheck.out" ||
            fail "$file is not $size: $(cat "$scratch/pngcheck.out")"
    else
        echo "note: no pngcheck; only the header of $file is read"
        local header
        header=$(od -An -tx1 -j16 -N8 "$file" | tr -d ' \n')
        [[ $((16#${header:0:8}))x$((16#${header:8:8})) == "$size" ]] ||
            fail "$file's header says $header, not $size"
    fi
}

python3 -c "print('你' * 62501)" | "$program" render --format=png --width=0 \
    >"$scratch/wide.png" 2>"$scratch/wide.err" || fail "the wide line exits $?"
[[ ! -s $scratch/wide.err ]] || fail "the wide line says: $(head -c 500 "$scratch/wide.err")"
check_png "$scratch/wide.png" 1000016x16

# Past a million rows in bounded memory: 63,000 lines of 20 hanzi, 320 x 1,008,000 pixels,
# which a picture held whole at a byte a pixel would need 320 MB for.
python3 -c "import sys; sys.stdout.write('永和九年岁在癸丑暮春之初会于会稽山阴之兰\n' * 63000)" \
    >"$scratch/tall.txt"
# (The sanitizers reserve terabytes of address space for their shadow memory, so their builds
# make the picture without the bound.)
if [[ $sanitised == ON ]]; then
    echo "note: a sanitised build, the tall picture is made without a bound on memory"
fi
(
    [[ $sanitised == ON ]] || ulimit -v 150000
    "$program" render --format=png <"$scratch/tall.txt" >"$scratch/tall.png" 2>"$scratch/tall.err"
) || fail "the tall picture in 150 MB exits $?: $(head -c 500 "$scratch/tall.err")"
check_png "$scratch/tall.png" 320x1008000

# Wider than PNG allows: said before anything is written.
python3 -c "print('你' * 2097152)" |
    "$program" render --format=png --width=0 --scale=64 >"$scratch/huge.png" \
        2>"$scratch/huge.err" && fail "a picture wider than PNG allows exits 0"
grep -qx "kitvu: the PNG picture cannot be made: it would be 2,147,483,648 x 1,024 pixels, and a PNG is at most 2,147,483,647 pixels wide and high" \
    "$scratch/huge.err" || fail "a picture wider than PNG allows says: $(cat "$scratch/huge.err")"
[[ ! -s $scratch/huge.png ]] || fail "a picture wider than PNG allows wrote bytes"

# A temporary folder with no room: an SVG through a pipe waits there until its size is known,
# and a PNG's rows wait there wherever it goes.
if unshare -m true 2>/dev/null; then
    mkdir "$scratch/full"
    for format in svg png; do
        unshare -m --propagation private bash -c '
            set -o pipefail
            mount -t tmpfs -o size=64k kitvu-test "$1"
            python3 -c "print(\"你\" * 40000)" |
                TMPDIR=$1 "$2" render --format=$3 --width=0 | cat >"$4"
        ' - "$scratch/full" "$program" "$format" "$scratch/full.$format" \
            2>"$scratch/full.err" && fail "a full TMPDIR exits 0 ($format)"
        grep -q "^kitvu: $scratch/full: No space left on device" "$scratch/full.err" ||
            fail "a full TMPDIR is not named ($format): $(cat "$scratch/full.err")"
    done
else
    echo "note: no mount namespace here (unshare -m), a full temporary folder is not tried"
fi

if ((failures > 0)); then
    exit 1
fi
echo "render pictures: all checks passed"
