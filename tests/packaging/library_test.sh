#!/usr/bin/env bash
# The C library as a program's author gets it: the packages libkitvu1 and libkitvu-dev made by
# cpack, with the kitvu-data and kitvu-typefaces they depend on and without the program's
# package, unpacked into a folder of their own. The example of the docs (docs/examples/demo.c,
# shown whole in docs/library.md) builds there with `pkg-config --cflags --libs kitvu` alone,
# as C and as C++, warning of nothing; run from an empty folder it draws what `kitvu render`
# draws, from the tree's own data and typeface module, and says a bad option as `kitvu render`
# says it. The library's soname is libkitvu.so.1, its file carries the whole version, and it
# exports the functions of kitvu.h and nothing else. libkitvu1 has an ldconfig trigger and no
# script, a shlibs file asking for this version or later, a symbols file of exactly its
# exports, and Multi-Arch: same. With the Python module's package beside them, `import kitvu`
# draws as `kitvu render` does.
# Usage: library_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
scratch=$(mktemp -d /tmp/kitvu-library-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
unset KITVU_FONT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

version=$("$build/kitvu" --version | sed -n 's/^kitvu //p')
multiarch=$(cc -print-multiarch)
sanitised=$(sed -n 's/^KITVU_SANITIZE:BOOL=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack failed" >&2
    exit 1
}
library_deb=$scratch/package/libkitvu1_${version}_amd64.deb
dev_deb=$scratch/package/libkitvu-dev_${version}_amd64.deb
tree=$scratch/tree
for package in "$library_deb" "$dev_deb" "$scratch/package/kitvu-data_${version}_all.deb" \
    "$scratch/package/kitvu-typefaces_${version}_amd64.deb"; do
    if [[ ! -f $package ]]; then
        echo "FAIL: cpack made no $(basename "$package"): $(ls "$scratch/package")" >&2
        exit 1
    fi
    dpkg-deb -x "$package" "$tree"
done
lib=$tree/usr/lib/$multiarch

# The files, and which package holds them.
[[ -L $lib/libkitvu.so.1 && $(readlink "$lib/libkitvu.so.1") == "libkitvu.so.$version" &&
    -f $lib/libkitvu.so.$version && ! -L $lib/libkitvu.so.$version ]] ||
    fail "libkitvu.so.1 is not a link to the library's file libkitvu.so.$version"
[[ $(readlink "$lib/libkitvu.so") == libkitvu.so.1 ]] ||
    fail "libkitvu.so is not a link to libkitvu.so.1"
dpkg-deb -c "$library_deb" | awk '{print $6}' | grep -vE '/$|/libkitvu\.so\.|/doc/libkitvu1/' &&
    fail "libkitvu1 holds more than the library"
dpkg-deb -c "$dev_deb" | awk '{print $6}' |
    grep -vE '/$|/include/kitvu\.h$|/libkitvu\.so$|/pkgconfig/kitvu\.pc$|/doc/libkitvu-dev/' &&
    fail "libkitvu-dev holds more than the header, the link and kitvu.pc"

readelf -d "$lib/libkitvu.so.$version" | grep -q 'SONAME.*\[libkitvu\.so\.1\]' ||
    fail "the soname is not libkitvu.so.1: $(readelf -d "$lib/libkitvu.so.$version" | grep SONAME)"
# The exports are the functions that the header declares, all of them and no other (the
# version script's node is an absolute symbol of its own).
exported=$(nm -D --defined-only "$lib/libkitvu.so.$version" | awk '$2 != "A" {print $3}' |
    sed 's/@.*//' | sort -u)
declared=$(grep -oE '\bkitvu_[a-z_]+\(' "$tree/usr/include/kitvu.h" | tr -d '(' | sort -u)
[[ -n $declared && $exported == "$declared" ]] ||
    fail "the library's exports are not the header's functions:" \
        "$(diff <(echo "$declared") <(echo "$exported") | grep '^[<>]')"

# libkitvu1's control files: ldconfig by its trigger, no script of CPack's calling it, the shlibs
# and symbols that programs built against it get their dependency from; and the fields CPack
# cannot write.
control=$scratch/control
dpkg-deb -e "$library_deb" "$control"
[[ $(cat "$control/triggers" 2>/dev/null) == "activate-noawait ldconfig" ]] ||
    fail "libkitvu1 has no ldconfig trigger"
for script in postinst postrm preinst prerm; do
    [[ ! -e $control/$script ]] || fail "libkitvu1 has a $script: $(cat "$control/$script")"
done
[[ $(cat "$control/shlibs" 2>/dev/null) == "libkitvu 1 libkitvu1 (>= $version)" ]] ||
    fail "libkitvu1's shlibs are $(cat "$control/shlibs" 2>/dev/null)"
# The symbols file lists every export at its version node (the node itself too), nothing else.
listed=$(sed -n 's/^ \([^ ]*\) .*/\1/p' "$control/symbols" 2>/dev/null | sort)
versioned=$(nm -D --defined-only "$lib/libkitvu.so.$version" | awk '{print $3}' |
    sed 's/@@/@/; s/^\([^@]*\)$/\1@\1/' | sort)
[[ -n $listed && $listed == "$versioned" ]] ||
    fail "libkitvu1's symbols file does not list the library's exports:" \
        "$(diff <(echo "$listed") <(echo "$versioned") | grep '^[<>]')"
for package in "$library_deb" "$dev_deb"; do
    [[ $(dpkg-deb -f "$package" Multi-Arch) == same ]] ||
        fail "$(basename "$package") is not Multi-Arch: same"
done
# The library needs the program's data, not the program.
dpkg-deb -f "$library_deb" Depends | tr ',' '\n' | sed 's/(.*//; s/[[:space:]]//g' |
    grep -qx kitvu && fail "libkitvu1 depends on the program's package"
grep -qF "libkitvu1 (= $version)" <<<"$(dpkg-deb -f "$dev_deb" Depends)" ||
    fail "libkitvu-dev does not depend on this libkitvu1"

# The example, as the library's guide shows it and libkitvu-dev installs it, built from the
# tree by pkg-config alone (kitvu.pc names /usr; the tree is reached as a system root).
example=$tree/usr/share/doc/libkitvu-dev/examples/demo.c
cmp -s "$example" "$source/docs/examples/demo.c" ||
    fail "libkitvu-dev does not hold docs/examples/demo.c as its example"
documented=$(awk '/^```c$/ { inside = 1; next } inside && /^```$/ { exit } inside' \
    "$source/docs/library.md")
[[ $documented == "$(cat "$source/docs/examples/demo.c")" ]] ||
    fail "the first C example of docs/library.md is not docs/examples/demo.c"
grep -qx 'prefix=/usr' "$lib/pkgconfig/kitvu.pc" || fail "kitvu.pc does not name the packages' /usr"
flags=$(PKG_CONFIG_LIBDIR=$lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=$tree pkg-config --cflags --libs kitvu) ||
    fail "pkg-config knows no kitvu in the tree"
sanitizers=()
[[ $sanitised == ON ]] && sanitizers=(-fsanitize=address,undefined)
# shellcheck disable=SC2086 # pkg-config's flags are words
cc -std=c99 -Wall -Wextra -Werror -pedantic "${sanitizers[@]}" "$example" \
    $flags -o "$scratch/demo" || fail "the example does not build as C"
# shellcheck disable=SC2086
c++ -x c++ -std=c++17 -Wall -Wextra -Werror "${sanitizers[@]}" "$example" \
    $flags -o "$scratch/demo-c++" || fail "the example does not build as C++"

# Runs the example with ARGS... from an empty folder on the tree's library; its output in
# $scratch/demo.out, standard error in $scratch/demo.err, the files it opened in
# $scratch/demo.calls.
run_demo() {
    mkdir -p "$scratch/empty"
    (cd "$scratch/empty" && LD_LIBRARY_PATH=$lib ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -f -qq -e trace=open,openat -o "$scratch/demo.calls" \
        "$scratch/demo" "$@" >"$scratch/demo.out" 2>"$scratch/demo.err")
}
# kitvu render ARGS... of the build folder, from an empty folder.
render() { (cd "$scratch/empty" && "$build/kitvu" render "$@"); }

if [[ -x $scratch/demo ]]; then
    run_demo || fail "the example failed: $(cat "$scratch/demo.err")"
    render 你好 | cmp -s - "$scratch/demo.out" ||
        fail "the example does not draw what kitvu render 你好 draws"
    [[ ! -s $scratch/demo.err ]] || fail "the example said $(cat "$scratch/demo.err")"
    opened=$(grep -oE '"[^"]*/(libkitvu\.so\.1|kitvu\.fnt|kitvu\.glyphs)"' "$scratch/demo.calls" |
        sort -u)
    for file in libkitvu.so.1 kitvu.fnt kitvu.glyphs; do
        grep -qF "\"$tree/" <<<"$(grep -F "/$file\"" <<<"$opened")" ||
            fail "the example did not open the tree's $file: $opened"
    done
    grep -vF "\"$tree/" <<<"$opened" && fail "the example opened files outside the tree"

    run_demo 你好 size=24 || fail "the example failed at size=24: $(cat "$scratch/demo.err")"
    render --size=24 你好 | cmp -s - "$scratch/demo.out" ||
        fail "at size=24 the example does not draw what kitvu render --size=24 draws"
    grep -qF "\"$tree/usr/lib/$multiarch/kitvu/kitvu-typefaces.so\"" "$scratch/demo.calls" ||
        fail "at size=24 the example did not open the tree's typeface module"

    if run_demo 你好 style=thin; then
        fail "the example took style=thin"
    fi
    said=$(render --style=thin 你好 2>&1 >/dev/null | head -n 1 || true)
    [[ $(cat "$scratch/demo.err") == "demo: ${said#kitvu render: }" ]] ||
        fail "a bad option is said as '$(cat "$scratch/demo.err")', kitvu render says '$said'"
fi
if [[ -x $scratch/demo-c++ ]]; then
    (cd "$scratch/empty" && LD_LIBRARY_PATH=$lib \
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$scratch/demo-c++") |
        cmp -s - <(render 你好) || fail "the example built as C++ does not draw what kitvu render draws"
fi

# The Python module's package, where the build makes one: on the same tree, as `kitvu render`.
python_deb=$scratch/package/python3-kitvu_${version}_all.deb
if [[ -f $python_deb ]]; then
    dpkg-deb -x "$python_deb" "$tree"
    [[ $(dpkg-deb -f "$python_deb" Architecture) == all ]] ||
        fail "python3-kitvu is not Architecture all"
    grep -qF "libkitvu1 (>= $version)" <<<"$(dpkg-deb -f "$python_deb" Depends)" ||
        fail "python3-kitvu does not depend on libkitvu1 of this version or later"
    if [[ $sanitised == ON ]]; then
        echo "note: a sanitised build, the Python module is not run from the package"
    else
        drawn=$(cd "$scratch/empty" && LD_LIBRARY_PATH=$lib \
            PYTHONPATH=$tree/usr/lib/python3/dist-packages /usr/bin/python3 -c \
            'import kitvu; print(kitvu.render("你好", style="half"), end="")') ||
            fail "the Python module does not draw from the package's tree"
        [[ $drawn == "$(render --style=half 你好)" ]] ||
            fail "the Python module does not draw what kitvu render --style=half draws"
    fi
elif [[ -d $source/bindings/python ]]; then
    fail "cpack made no python3-kitvu (is bindings/python added before packaging/?)"
else
    echo "note: this tree has no Python module"
fi

if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "library packages: all checks passed"
