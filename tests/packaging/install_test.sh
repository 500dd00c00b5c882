#!/usr/bin/env bash
# The installed program as a user gets it: `cmake --install` into a temporary prefix, and the
# Debian packages made by cpack (kitvu with the kitvu-data and kitvu-typefaces it depends on,
# and kitvu-window), unpacked with dpkg-deb. From an empty folder each finds its installed font,
# leaves no kitvu.fnt behind, writes the same art as the build folder's program and never opens
# its font for writing; a font in the current folder still wins and --font wins over all. The
# kitvu package and what it depends on need no window, sound or C++ library, and it refuses the
# window naming the package that brings it; with kitvu-window beside it the window opens. With
# /proc hidden the installed program still finds its font. Every package cpack makes (the
# library's too, which tests/packaging/library_test.sh checks) installs to /usr, and lintian
# finds no error or warning in them.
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

# The checks for the program's part of an installed tree: PROGRAM and its installed FONT.
check_program() {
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

    # The batch front ends from the home folder.
    mkdir -p "$scratch/$name-home"
    local art
    art=$(cd "$scratch/$name-home" && HOME=$PWD "$program" render 你好) ||
        fail "$name: kitvu render failed"
    grep -q '+' <<<"$art" || fail "$name: kitvu render printed no art"
    (cd "$scratch/$name-home" && HOME=$PWD "$program" font --export=bdf | head -n 1) |
        grep -q '^STARTFONT' || fail "$name: kitvu font --export=bdf wrote no BDF font"

    # The man page, the completion and the documents are in place.
    local prefix
    prefix=$(dirname "$(dirname "$program")")
    zcat "$prefix/share/man/man1/kitvu.1.gz" | cmp -s - "$source/docs/kitvu.1" ||
        fail "$name: the installed man page is not docs/kitvu.1"
    for file in share/bash-completion/completions/kitvu share/doc/kitvu/copyright \
        share/doc/kitvu/changelog.gz; do
        [[ -f $prefix/$file ]] || fail "$name: $file is not installed"
    done
}

# The checks for the window's part of an installed tree under PREFIX.
check_window_files() {
    local name=$1 prefix=$2
    [[ -n $(find "$prefix/lib" -path '*/kitvu/kitvu-window.so' 2>/dev/null) ]] ||
        fail "$name: the window module is not installed"
    for file in share/applications/kitvu.desktop share/icons/hicolor/64x64/apps/kitvu.png; do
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

# The window from an installed PROGRAM: with a display of our own it opens, takes the script's
# keys and writes the art.
check_window_opens() {
    local name=$1 program=$2
    if [[ -z ${DISPLAY:-} ]]; then
        echo "note: $name: no display, the window is not tried"
        return
    fi
    mkdir -p "$scratch/$name-window"
    # The display's lock of the window tests: a window of ours opened beside one of theirs
    # would take the keys they type.
    (cd "$scratch/$name-window" && flock "$build/window-tests.lock" \
        "$program" --display=window --keys='a<Esc>' </dev/null \
        >/dev/null 2>"$scratch/$name-window.err") ||
        fail "$name: the window did not open: $(cat "$scratch/$name-window.err")"
    cmp -s "$scratch/$name-window/TEMP.TXT" "$expected" ||
        fail "$name: the window's art differs from the build folder's program: $(cat "$scratch/$name-window.err")"
}

source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
with_window=$(sed -n 's/^KITVU_WINDOW:BOOL=//p' "$build/CMakeCache.txt")
sanitised=$(sed -n 's/^KITVU_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
pick_a "$scratch/build-folder" "$build/kitvu"
expected=$scratch/build-folder/TEMP.TXT
grep -q '+' "$expected" || fail "the build folder's program wrote blank art"

# cmake --install into a temporary prefix.
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
check_program install "$scratch/prefix/bin/kitvu" "$scratch/prefix/share/kitvu/kitvu.fnt"
if [[ $with_window == ON ]]; then
    check_window_files install "$scratch/prefix"
    check_window_opens install "$scratch/prefix/bin/kitvu"
fi

# With /proc hidden the program cannot read where it runs from: installed under the configured
# prefix (a private file system over it, in a mount namespace of the test's own), it finds its
# font and its typeface module there; without a font, the message says why the program's own folder is unknown.
# (The sanitizers' run-time reads /proc itself, so their builds leave this out.)
if [[ $sanitised == ON ]]; then
    echo "note: a sanitised build, /proc is not hidden"
elif unshare -m true 2>/dev/null; then
    mkdir -p "$scratch/no-proc"
    unshare -m --propagation private bash -c '
        set -e
        mount -t tmpfs kitvu-test "$1"
        cmake --install "$2" --prefix "$1" >/dev/null
        umount -l /proc
        cd "$3" && "$1/bin/kitvu" --display=none --keys="a<Esc>" </dev/null >/dev/null 2>&1
        "$1/bin/kitvu" render --size=24 中 >"$3/24.txt"
        rm "$1/share/kitvu/kitvu.fnt"
        mkdir "$3/none" && cd "$3/none"
        "$1/bin/kitvu" render x >/dev/null 2>"$3/none.err" || true
    ' - "$configured" "$build" "$scratch/no-proc" ||
        fail "the program could not be run with /proc hidden"
    cmp -s "$scratch/no-proc/TEMP.TXT" "$expected" ||
        fail "with /proc hidden the installed program did not find its font"
    grep -q "beside the program: (unknown: .*/proc" "$scratch/no-proc/none.err" ||
        fail "with /proc hidden and no font the message does not say why: $(cat "$scratch/no-proc/none.err")"
    "$build/kitvu" render --size=24 中 | cmp -s - "$scratch/no-proc/24.txt" ||
        fail "with /proc hidden the installed program did not find its typeface module"
    grep -qF "$configured/share/kitvu/kitvu.fnt" "$scratch/no-proc/none.err" ||
        fail "with /proc hidden the message does not name the configured data folder"
else
    echo "note: no mount namespace here (unshare -m), /proc is not hidden"
fi

# The Debian packages, unpacked where they would install.
version=$("$build/kitvu" --version | sed -n 's/^kitvu //p')
(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$scratch/cpack.log")"
deb=$scratch/package/kitvu_${version}_amd64.deb
data_deb=$scratch/package/kitvu-data_${version}_all.deb
typefaces_deb=$scratch/package/kitvu-typefaces_${version}_amd64.deb
window_deb=$scratch/package/kitvu-window_${version}_amd64.deb
expected_debs=("$deb" "$data_deb" "$typefaces_deb")
[[ $with_window == ON ]] && expected_debs+=("$window_deb")
for package in "${expected_debs[@]}"; do
    [[ -f $package ]] || fail "cpack made no $(basename "$package"): $(ls "$scratch/package")"
done
debs=("$scratch"/package/*.deb)
for package in "${debs[@]}"; do
    [[ $(dpkg-deb -f "$package" Version) == "$version" ]] ||
        fail "$(basename "$package"): the version is not $version"
    [[ $(dpkg-deb -f "$package" Maintainer) == "kitvu developers <"*@*">" ]] ||
        fail "$(basename "$package"): the maintainer is $(dpkg-deb -f "$package" Maintainer)"
    dpkg-deb -c "$package" | awk '{print $6}' | grep -v '^\./usr/' | grep -v '^\./$' |
        sed 's/^/outside \/usr: /' | grep . && fail "$(basename "$package") installs outside /usr"
done

# The packages that apt installs for the packages NAMES..., down to the bottom, one a line: of
# each group of alternatives the first, of a virtual package its first provider.
pulled_in() {
    local -A seen=()
    local todo=("$@") found name
    while ((${#todo[@]} > 0)); do
        for name in "${todo[@]}"; do seen[$name]=1; done
        found=$(apt-cache depends --no-recommends --no-suggests --no-conflicts --no-breaks \
            --no-replaces --no-enhances "${todo[@]}" 2>/dev/null | awk '
            /^[^ ]/ { alternative = 0; virtual = 0; next }
            /^ +\|?(Pre)?Depends:/ {
                virtual = 0
                if (!alternative) {
                    if ($2 ~ /^</) virtual = 1; else print $2
                }
                alternative = ($0 ~ /^ *\|/)
                next
            }
            /^    [^ ]/ { if (virtual) { print $1; virtual = 0 } }') || return 1
        todo=()
        for name in $found; do
            [[ -n ${seen[$name]:-} ]] || { seen[$name]=1; todo+=("$name"); }
        done
    done
    printf '%s\n' "${!seen[@]}" | sort
}

# Only the names of the packages a field lists, one a line.
names() { tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep .; }
windowish='sdl|x11|xcb|xext|xrandr|xcursor|xi6|xss|xfixes|wayland|pulse|asound|pipewire|decor|drm|gbm|egl|gl1|vulkan|dbus'

if [[ -f $deb && -f $data_deb && -f $typefaces_deb ]]; then
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in libc6 zlib1g; do
        names <<<"$depends" | grep -qx "$needed" || fail "kitvu does not depend on $needed: $depends"
    done
    for needed in kitvu-data kitvu-typefaces; do
        grep -qF "$needed (= $version)" <<<"$depends" ||
            fail "kitvu does not depend on this $needed: $depends"
    done
    # What the program's own packages depend on, theirs left out.
    depends=$(for package in "$deb" "$data_deb" "$typefaces_deb"; do
        dpkg-deb -f "$package" Depends | names | grep -v '^kitvu-'
    done | sort -u)
    grep -E "$windowish" <<<"$depends" &&
        fail "kitvu depends on a window or sound library: $depends"
    # Nor does anything they depend on, down to the bottom, as apt would install it.
    if pulled=$(pulled_in $depends) && [[ -n $pulled ]]; then
        grep -E "$windowish" <<<"$pulled" &&
            fail "kitvu pulls in a window or sound library through its dependencies"
    else
        echo "note: apt-cache knows no packages here; the dependencies' own are not followed"
    fi
    [[ $(dpkg-deb -f "$deb" Recommends) == \
        "kitvu-window, xfonts-wqy, libunibreak1" ||
        $with_window != ON ]] ||
        fail "kitvu recommends $(dpkg-deb -f "$deb" Recommends)"
    [[ $(dpkg-deb -f "$deb" Suggests) == "fonts-noto-cjk, fonts-arphic-ukai" ]] ||
        fail "kitvu suggests $(dpkg-deb -f "$deb" Suggests)"
    dpkg-deb -c "$deb" | grep -E 'kitvu-window\.so|applications|icons' &&
        fail "kitvu holds the window's files"

    dpkg-deb -c "$deb" | grep -E 'share/kitvu/|kitvu-typefaces\.so' &&
        fail "kitvu holds the files of kitvu-data or kitvu-typefaces"
    # The whole data folder goes into kitvu-data, whatever lies in it, and nothing else does.
    dpkg-deb -x "$data_deb" "$scratch/data"
    [[ $(cd "$scratch/prefix" && find share/kitvu -type f | sort) == \
        $(cd "$scratch/data/usr" && find share/kitvu -type f | sort) ]] ||
        fail "kitvu-data does not hold the whole installed data folder"
    [[ -z $(cd "$scratch/data/usr" && find . -type f ! -path './share/kitvu/*' \
        ! -path './share/doc/kitvu-data/*') ]] || fail "kitvu-data holds more than the data"
    dpkg-deb -c "$typefaces_deb" | grep '/kitvu/kitvu-typefaces\.so$' >/dev/null ||
        fail "kitvu-typefaces holds no typeface module"
    for package in "$deb" "$data_deb" "$typefaces_deb"; do
        dpkg-deb -x "$package" "$scratch/deb"
    done
    # What the program links, as shipped: the C library alone, not even libm, whose loading
    # is a tenth of a start (a sanitised build links the sanitizers' run-times and the C++
    # and maths libraries as well).
    readelf -d "$scratch/deb/usr/bin/kitvu" | sed -n 's/.*NEEDED.*\[\(.*\)\]/\1/p' |
        grep -vE '^(libc|ld-linux-x86-64)\.so' | grep -vE "$([[ $sanitised == ON ]] &&
            echo '^lib(asan|ubsan|stdc\+\+|gcc_s|m)\.so' || echo '^$')" &&
        fail "the program links more than the C library"
    check_program package "$scratch/deb/usr/bin/kitvu" "$scratch/deb/usr/share/kitvu/kitvu.fnt"
    if [[ $with_window == ON ]]; then
        # The window without its package, with a display and without: said, with the package
        # to install, and exit 1.
        for display in "DISPLAY=${DISPLAY:-:9999}" "-u DISPLAY"; do
            refused=$(cd "$scratch" && env -u WAYLAND_DISPLAY $display \
                "$scratch/deb/usr/bin/kitvu" --display=window </dev/null 2>&1) &&
                fail "the window started without its package ($display)"
            grep -q "the package kitvu-window" <<<"$refused" ||
                fail "without kitvu-window the window's refusal does not name the package: $refused"
        done
    fi
fi

if [[ $with_window == ON && -f $window_deb ]]; then
    depends=$(dpkg-deb -f "$window_deb" Depends)
    grep -qF "kitvu (= $version)" <<<"$depends" || fail "kitvu-window does not depend on this kitvu"
    names <<<"$depends" | grep -q '^libsdl2' || fail "kitvu-window does not depend on SDL2"
    dpkg-deb -c "$window_deb" | grep -F './usr/share/kitvu/' && fail "kitvu-window holds data"
    dpkg-deb -x "$window_deb" "$scratch/deb"
    check_window_files package "$scratch/deb/usr"
    [[ -f $scratch/deb/usr/share/doc/kitvu-window/copyright ]] ||
        fail "kitvu-window has no copyright file"
    check_window_opens package "$scratch/deb/usr/bin/kitvu"
fi

lintian --tag-display-limit 0 "${debs[@]}" >"$scratch/lintian.txt" 2>/dev/null || true
grep '^E:' "$scratch/lintian.txt" && fail "lintian reports errors"
# The warnings that remain are known and accepted (see the packaging notes); any other is new.
grep '^W:' "$scratch/lintian.txt" | grep -vE 'no-changelog|initial-upload-closes-no-bugs' &&
    fail "lintian reports warnings"

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "install and packages: all checks passed"
