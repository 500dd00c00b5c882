#!/usr/bin/env bash
# The installed program as a user gets it: `cmake --install` into a temporary prefix, and the
# Debian package made by cpack and unpacked with dpkg-deb. From an empty folder each finds its
# installed font, leaves no kitvu.fnt behind, writes the same art as the build folder's program
# and never opens its font for writing; a font in the current folder still wins and --font wins
# over all. The package installs to /usr and lintian finds no error in it.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d /tmp/kitvu-install-test-XXXXXX)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
unset KITVU_FONT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Runs PROGRAM ARGS... headless in a fresh empty folder FOLDER, picking "a" and ending; the art
# is left in FOLDER/TEMP.TXT, the file calls in FOLDER.calls.
pick_a() {
    local folder=$1 program=$2
    shift 2
    mkdir -p "$folder"
    # LeakSanitizer cannot run under strace; a sanitised build still checks everything else.
    (cd "$folder" && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -e trace=open,openat,creat -o "$folder.calls" \
        "$program" --display none --keys 'a<Esc>' "$@" </dev/null >"$folder.out" 2>"$folder.err") ||
        fail "$program exited with $? in $folder: $(cat "$folder.err")"
}

# The checks for one installed tree: PROGRAM and its installed FONT.
check_installed() {
    local name=$1 program=$2 font=$3
    [[ -f $font ]] || fail "$name: no installed font at $font"
    cmp -s "$font" "$build/kitvu.fnt" || fail "$name: the installed font differs from the build's"
    chmod a-w "$font" "$(dirname "$font")"
    local before
    before=$(stat -c '%Y %s' "$font")

    pick_a "$scratch/$name-empty" "$program"
    [[ ! -e $scratch/$name-empty/kitvu.fnt ]] || fail "$name: a kitvu.fnt was left in the folder"
    cmp -s "$scratch/$name-empty/TEMP.TXT" "$expected" ||
        fail "$name: the art differs from the build folder's program"
    [[ ! -s $scratch/$name-empty.err ]] || fail "$name: said $(cat "$scratch/$name-empty.err")"
    grep -F 'kitvu.fnt"' "$scratch/$name-empty.calls" | grep -v 'O_RDONLY' &&
        fail "$name: a font was opened for writing"
    grep -qF "$(basename "$font")\", O_RDONLY" "$scratch/$name-empty.calls" ||
        fail "$name: the installed font was not read"
    [[ $(stat -c '%Y %s' "$font") == "$before" ]] || fail "$name: the installed font changed"

    # A font in the current folder still wins, and --font wins over it.
    mkdir -p "$scratch/$name-blank"
    head -c "$(stat -c %s "$build/kitvu.fnt")" /dev/zero >"$scratch/$name-blank/kitvu.fnt"
    pick_a "$scratch/$name-blank" "$program"
    grep -q '+' "$scratch/$name-blank/TEMP.TXT" &&
        fail "$name: the current folder's blank font did not win"
    pick_a "$scratch/$name-blank" "$program" --font "$font"
    cmp -s "$scratch/$name-blank/TEMP.TXT" "$expected" || fail "$name: --font did not win"
    cmp -s "$scratch/$name-blank/kitvu.fnt" <(head -c "$(stat -c %s "$font")" /dev/zero) ||
        fail "$name: the current folder's font was written"

    # Another size opens the typeface module from the installed library folder.
    if ! "$program" render --size=24 中 >"$scratch/$name-24.txt" 2>"$scratch/$name-24.err"; then
        fail "$name: render --size=24 failed: $(cat "$scratch/$name-24.err")"
    fi
    "$build/kitvu" render --size=24 中 | cmp -s - "$scratch/$name-24.txt" ||
        fail "$name: render --size=24 differs from the build folder's program"

    # The man page and the rest of the tree are in place.
    local prefix
    prefix=$(dirname "$(dirname "$program")")
    zcat "$prefix/share/man/man1/kitvu.1.gz" | cmp -s - "$source/docs/kitvu.1" ||
        fail "$name: the installed man page is not docs/kitvu.1"
    for file in share/applications/kitvu.desktop share/icons/hicolor/64x64/apps/kitvu.png \
        share/bash-completion/completions/kitvu share/doc/kitvu/copyright; do
        [[ -f $prefix/$file ]] || fail "$name: $file is not installed"
    done
    file -b "$prefix/share/icons/hicolor/64x64/apps/kitvu.png" | grep -q '^PNG image data, 64 x 64' ||
        fail "$name: the icon is no 64 x 64 PNG"
    desktop-file-validate "$prefix/share/applications/kitvu.desktop" ||
        fail "$name: the desktop entry is not valid"
    # The desktop entry starts the window in the home folder: its command, run with a stand-in
    # kitvu that notes where it was started and how.
    local exec_line fake=$scratch/$name-desktop
    exec_line=$(sed -n 's/^Exec=sh -c "\(.*\)"$/\1/p' "$prefix/share/applications/kitvu.desktop")
    mkdir -p "$fake/bin" "$fake/home"
    printf '#!/bin/sh\necho "$PWD $*" >"%s"\n' "$fake/started" >"$fake/bin/kitvu"
    chmod +x "$fake/bin/kitvu"
    (cd / && HOME=$fake/home PATH=$fake/bin:$PATH sh -c "$exec_line")
    [[ $(cat "$fake/started" 2>/dev/null) == "$fake/home --display=window" ]] ||
        fail "$name: the desktop entry does not start the window in the home folder"
}

source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
pick_a "$scratch/build-folder" "$build/kitvu"
expected=$scratch/build-folder/TEMP.TXT
grep -q '+' "$expected" || fail "the build folder's program wrote blank art"

# cmake --install into a temporary prefix.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_installed install "$scratch/prefix/bin/kitvu" "$scratch/prefix/share/kitvu/kitvu.fnt"

# The Debian package, unpacked where it would install.
version=$("$build/kitvu" --version | sed -n 's/^kitvu //p')
(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
deb=$scratch/package/kitvu_${version}_amd64.deb
if [[ ! -f $deb ]]; then
    fail "cpack made no kitvu_${version}_amd64.deb: $(ls "$scratch/package")"
else
    [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
    dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package's dependencies were not worked out"
    dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' |
        sed 's/^/outside \/usr: /' | grep . && fail "the package installs outside /usr"
    dpkg-deb -x "$deb" "$scratch/deb"
    check_installed package "$scratch/deb/usr/bin/kitvu" "$scratch/deb/usr/share/kitvu/kitvu.fnt"
    lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>/dev/null || true
    grep '^E:' "$scratch/lintian.txt" && fail "lintian reports errors"
fi

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "install and package: all checks passed"
