#!/usr/bin/env bash
# The man page docs/kitvu.1: mandoc finds nothing to say about it, it names every option that
# the program's --help prints (and its subcommands' --help, where they answer), and it carries
# the program's version.
# Usage: man_page_test.sh SOURCE_DIR PROGRAM
set -euo pipefail
page=$1/docs/kitvu.1
program=$2
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mandoc -Tlint "$page" || fail "mandoc -Tlint reports the above"

text=$(mandoc -Tascii "$page" | col -b)
helps=$("$program" --help)
for command in render font; do
    if help=$("$program" "$command" --help 2>/dev/null); then
        helps+=$'\n'$help
    fi
done
# The options that begin a line of a help text: "  -h, --help  ...", "      --font=FILE  ...".
options=$(grep -oE '^ +(-[A-Za-z], )?--?[A-Za-z][A-Za-z0-9-]*' <<<"$helps" | tr ',' ' ' |
    tr -s ' ' '\n' | grep . | sort -u)
[[ -n $options ]] || fail "--help printed no options"
for option in $options; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|\$)" <<<"$text" ||
        fail "the man page does not name $option"
done

version=$("$program" --version | sed -n 's/^kitvu //p')
grep -q "^\.TH KITVU 1 [0-9-]* \"kitvu $version\"" "$page" ||
    fail "the man page's .TH line does not carry version $version"

if ((failures > 0)); then
    exit 1
fi
echo "man page: $(wc -w <<<"$options") options named, version $version"
