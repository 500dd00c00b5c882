#!/usr/bin/env bash
# The Python module against the command line, from Python: per call, kitvu.render('你好')
# beside subprocess.run of `kitvu render 你好`, in one interpreter, the two taking turns round by
# round (medians of the rounds' times per call, and the median of the rounds' ratios); then the
# time of `import kitvu`, a fresh interpreter that imports it against a bare one (hyperfine, the
# two taking turns), and the module's own share by -X importtime. Goals: the call at least 100 ×
# faster than the process, the import under 20 ms.
#
#   bench/python_calls.sh [BUILD_FOLDER]
#   (needs Debian's /usr/bin/python3, hyperfine, jq) KITVU_PYTHON_ROUNDS (default 15) rounds,
#   each of KITVU_PYTHON_CALLS (default 2000) calls and KITVU_PYTHON_PROCESSES (default 40)
#   processes; KITVU_STARTUP_ROUNDS (default 5) rounds of KITVU_STARTUP_RUNS (default 40) runs of
#   each interpreter.
set -euo pipefail
source "$(dirname "$0")/bench_common.sh"

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The package as an installed one is: its bytecode compiled (Debian compiles it on install);
# and a copy without, as a package left uncompiled is for a user who cannot write beside it.
cp -r "$root/bindings/python/kitvu" "$work/kitvu"
"$python" -m compileall -q "$work/kitvu"
mkdir "$work/uncompiled"
cp -r "$root/bindings/python/kitvu" "$work/uncompiled/kitvu"
export PYTHONPATH=$work LD_LIBRARY_PATH=$build

"$python" - "$build/kitvu" "${KITVU_PYTHON_ROUNDS:-15}" "${KITVU_PYTHON_CALLS:-2000}" \
    "${KITVU_PYTHON_PROCESSES:-40}" <<'EOF'
import statistics
import subprocess
import sys
import time

import kitvu

program, rounds, calls, processes = sys.argv[1], *map(int, sys.argv[2:])
command = [program, "render", "你好"]
assert kitvu.render("你好").encode() == subprocess.run(command, capture_output=True).stdout


def per_call(function, count):
    start = time.perf_counter_ns()
    for _ in range(count):
        function()
    return (time.perf_counter_ns() - start) / count


call_times, process_times = [], []
for _ in range(rounds):
    call_times.append(per_call(lambda: kitvu.render("你好"), calls))
    process_times.append(per_call(lambda: subprocess.run(command, capture_output=True), processes))
ratio = statistics.median(p / c for c, p in zip(call_times, process_times))
print("| per call | median | spread of the rounds |")
print("|---|---|---|")
for name, times in (("kitvu.render('你好')", call_times),
                    ("subprocess.run(['kitvu', 'render', '你好'])", process_times)):
    print(f"| {name} | {statistics.median(times) / 1000:.2f} µs | "
          f"{min(times) / 1000:.2f} to {max(times) / 1000:.2f} µs |")
print(f"the call is {ratio:.0f} × faster than the process (median of {rounds} rounds' ratios; "
      f"goal 100 ×), {calls} calls and {processes} processes a round, taking turns")
EOF

bare="$python -c pass"
importing="$python -c 'import kitvu'"
uncompiled="$python -B -c 'import sys; sys.path.insert(0, \"$work/uncompiled\"); import kitvu'"
hyperfine_rounds "${KITVU_STARTUP_ROUNDS:-5}" "${KITVU_STARTUP_RUNS:-40}" "$bare" "$importing" \
    "$uncompiled"
bare_ms=$(rounds_median_ms "$bare")
importing_ms=$(rounds_median_ms "$importing")
uncompiled_ms=$(rounds_median_ms "$uncompiled")
# The module's own, cumulative, microseconds: the median of 20 fresh interpreters.
for ((run = 0; run < 20; ++run)); do
    "$python" -X importtime -c 'import kitvu' 2>&1 | awk -F'|' '$3 ~ /^ kitvu$/ { print $2 + 0 }'
done >importtime.txt
echo
echo "| interpreter | median |"
echo "|---|---|"
printf '| python3 -c pass | %.2f ms |\n' "$bare_ms"
printf "| python3 -c 'import kitvu' | %.2f ms |\n" "$importing_ms"
printf "| python3 -B -c 'import kitvu', no bytecode | %.2f ms |\n" "$uncompiled_ms"
printf 'import kitvu: %.2f ms more than a bare interpreter, %.2f ms without bytecode' \
    "$(jq -n "$importing_ms - $bare_ms")" "$(jq -n "$uncompiled_ms - $bare_ms")"
echo " (goal 20 ms)"
printf 'import kitvu by -X importtime: %.2f ms (the median of 20 interpreters)\n' \
    "$(jq -n "$(median importtime.txt) / 1000")"
