#!/usr/bin/env bash
# `cmake --install` right after scripts/run's build: a fresh build folder of the source tree,
# built as scripts/run builds it (the targets its command names, nothing else), installed into
# a temporary prefix; the install succeeds, leaves every file, and the installed program runs.
# A whole build (over a minute on two cores), so it is not among the ctest tests: run it by
# hand after changing what is installed or what the program's target builds.
# Usage: tests/packaging/install_after_run_test.sh [JOBS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${1:-$(nproc)}
scratch=$(mktemp -d /tmp/kitvu-after-run-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The targets scripts/run builds, taken from its own command.
targets=$(sed -n 's/^cmake --build .* --target \(.*\) >.*$/\1/p' "$root/scripts/run")
[[ -n $targets ]] || { echo "FAIL: no --target in scripts/run" >&2; exit 1; }
cmake -S "$root" -B "$scratch/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086 # the target names are words
cmake --build "$scratch/build" -j"$jobs" --target $targets >/dev/null
cmake --install "$scratch/build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    echo "FAIL: cmake --install after scripts/run's build" >&2
    exit 1
}
missing=0
while read -r file; do
    [[ -e $file ]] || { echo "FAIL: not installed: $file" >&2; missing=1; }
done < <(sed -n 's/^-- Installing: //p' "$scratch/install.log")
mkdir "$scratch/empty"
(cd "$scratch/empty" && "$scratch/prefix/bin/kitvu" --display=none --keys='a<Esc>' </dev/null)
[[ -s $scratch/empty/TEMP.TXT ]] || { echo "FAIL: the installed program wrote no art" >&2; exit 1; }
((missing == 0)) || exit 1
echo "cmake --install after scripts/run's build ($targets): all checks passed"
