#!/usr/bin/env bash
# kitvu render side by side with figlet and toilet on the font exported by `kitvu font
# --export=flf`, and with dd copying the same bytes as the bandwidth bound of each target.
#
#   bench/render_vs_peers.sh [BUILD_FOLDER]   (default: build; needs figlet, toilet, GNU time)
#   KITVU_BENCH_ROUNDS (default 5) rounds; in each, every command runs once for figlet and
#   toilet and KITVU_BENCH_REPEAT (default 5) times for kitvu and dd, the commands taking turns
#   so that a change in the machine's load falls on all of them. Figures are medians of the
#   wall times of whole processes.
#
# Throughput: 100,000 hanzi (random level-one hanzi, the same every run) in lines of 10 and in
# one line, wrapped at 80 columns by all three (figlet is given -w 81, as it wraps one column
# early), to /dev/null, to a file in a scratch folder and to a pipe read by cat. Memory: peak
# RSS of kitvu render at 10 MB and 100 MB of input. Start-up: `kitvu render 你好` against
# figlet on the same text, with the exported font and with figlet's own standard font.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${KITVU_BENCH_ROUNDS:-5}
repeat=${KITVU_BENCH_REPEAT:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kitvu=$build/kitvu
font=$work/kitvu.fnt
cp "$build/kitvu.fnt" "$font"
"$kitvu" font --export=flf --font="$font" >"$work/kitvu.flf"

source "$(dirname "$0")/bench_common.sh"
hanzi 100000 10 >"$work/lines10"
hanzi 100000 100000 >"$work/line1"

run_kitvu() { "$kitvu" render --font="$font" --width=80 --ink='#' <"$1"; }
run_figlet() { figlet -C utf8 -w 81 -f "$work/kitvu.flf" <"$1"; }
run_toilet() { toilet -w 80 -d "$work" -f kitvu <"$1"; }
run_dd() { dd if="$1.art" bs=256K status=none; }

# The art of each input, which dd copies; the three should print the same (trailing blanks
# aside). toilet cuts an input line after about 1 KiB, so for the one long line its art differs.
for input in lines10 line1; do
    run_kitvu "$work/$input" >"$work/$input.art"
    sed 's/ *$//' "$work/$input.art" >"$work/$input.kitvu"
    run_figlet "$work/$input" | sed 's/ *$//' >"$work/$input.figlet"
    run_toilet "$work/$input" | sed 's/ *$//' >"$work/$input.toilet"
    for peer in figlet toilet; do
        if ! cmp -s "$work/$input.kitvu" "$work/$input.$peer"; then
            echo "note: $peer does not print what kitvu prints for $input" \
                "($(cmp "$work/$input.kitvu" "$work/$input.$peer" 2>&1 | head -1))" >&2
        fi
    done
done

to_target() {
    local target=$1
    shift
    case $target in
        null) "$@" >/dev/null ;;
        file) "$@" >"$work/out" ;;
        pipe) "$@" | cat >/dev/null ;;
    esac
}

# Microseconds of one run, appended to the samples of (input, target, command).
sample() {
    local input=$1 target=$2 command=$3
    local start=${EPOCHREALTIME/./}
    to_target "$target" "run_$command" "$work/$input"
    local end=${EPOCHREALTIME/./}
    echo $((end - start)) >>"$work/samples-$input-$target-$command"
}


echo "kitvu render against figlet and toilet: $rounds rounds, medians of whole processes" >&2
for ((round = 1; round <= rounds; ++round)); do
    for input in lines10 line1; do
        for target in null file pipe; do
            for ((i = 0; i < repeat; ++i)); do
                sample "$input" "$target" kitvu
                sample "$input" "$target" dd
            done
            sample "$input" "$target" figlet
            sample "$input" "$target" toilet
        done
    done
    echo "  round $round of $rounds done" >&2
done

rate() { awk -v us="$1" 'BEGIN { printf "%.0f k", 100000 / (us / 1e6) / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

echo
echo "Hanzi per second (100,000 hanzi; art of $(wc -c <"$work/lines10.art") bytes), medians:"
echo
echo "| input | to | kitvu | dd of the same bytes | kitvu time / dd time | figlet | toilet | kitvu / figlet | kitvu / toilet |"
echo "|---|---|---|---|---|---|---|---|---|"
for input in lines10 line1; do
    label=$([[ $input == lines10 ]] && echo "lines of 10" || echo "one line")
    for target in null file pipe; do
        k=$(median "$work/samples-$input-$target-kitvu")
        d=$(median "$work/samples-$input-$target-dd")
        f=$(median "$work/samples-$input-$target-figlet")
        t=$(median "$work/samples-$input-$target-toilet")
        where=$([[ $target == null ]] && echo "/dev/null" || ([[ $target == file ]] && echo "a file" || echo "a pipe"))
        echo "| $label | $where | $(rate "$k")/s ($(ms "$k") ms) | $(rate "$d")/s ($(ms "$d") ms) | $(ratio "$k" "$d") | $(rate "$f")/s | $(rate "$t")/s | $(ratio "$f" "$k") | $(ratio "$t" "$k") |"
    done
done

echo
echo "Peak RSS of kitvu render (to /dev/null):"
echo
echo "| input | lines of 10 | one line |"
echo "|---|---|---|"
for size in 10 100; do
    copies=$((size * 1000000 / $(wc -c <"$work/lines10") + 1))
    for ((i = 0; i < copies; ++i)); do cat "$work/lines10"; done >"$work/big-lines"
    { tr -d '\n' <"$work/big-lines"; echo; } >"$work/big-line"
    rss_lines=$(/usr/bin/time -f %M "$kitvu" render --font="$font" --width=80 <"$work/big-lines" 2>&1 >/dev/null)
    rss_line=$(/usr/bin/time -f %M "$kitvu" render --font="$font" --width=80 <"$work/big-line" 2>&1 >/dev/null)
    echo "| $(($(wc -c <"$work/big-lines") / 1000000)) MB | $rss_lines KB | $rss_line KB |"
    rm -f "$work/big-lines" "$work/big-line"
done
for peer in figlet toilet; do
    rss=$(/usr/bin/time -f %M bash -c "$(declare -f run_$peer); work=$work; run_$peer $work/lines10" 2>&1 >/dev/null | tail -1)
    echo "| ($peer, the 100,000 hanzi in lines of 10) | $rss KB | |"
done

# Start-up: the same alternating loop, many runs.
startup_runs=$((rounds * 40))
for ((i = 0; i < startup_runs; ++i)); do
    for command in kitvu figlet_kitvu figlet_standard; do
        start=${EPOCHREALTIME/./}
        case $command in
            kitvu) "$kitvu" render --font="$font" 你好 >/dev/null ;;
            figlet_kitvu) figlet -C utf8 -f "$work/kitvu.flf" 你好 >/dev/null ;;
            figlet_standard) figlet -C utf8 你好 >/dev/null ;;
        esac
        end=${EPOCHREALTIME/./}
        echo $((end - start)) >>"$work/startup-$command"
    done
done
k=$(median "$work/startup-kitvu")
fk=$(median "$work/startup-figlet_kitvu")
fs=$(median "$work/startup-figlet_standard")
echo
echo "Start-up, 你好 as a whole process, medians of $startup_runs runs:"
echo
echo "| kitvu render | figlet, exported kitvu font | figlet, its standard font | kitvu / figlet (kitvu font) | kitvu / figlet (standard) |"
echo "|---|---|---|---|---|"
echo "| $(ms "$k") ms | $(ms "$fk") ms | $(ms "$fs") ms | $(ratio "$k" "$fk") | $(ratio "$k" "$fs") |"
