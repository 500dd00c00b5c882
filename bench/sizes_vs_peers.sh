#!/usr/bin/env bash
# kitvu render at each size and from each kind of source, side by side with figlet and toilet
# at their one size on the exported 16-pixel font, and with dd copying the same bytes as the
# bandwidth bound; start-up at 32 pixels and at the default size beside figlet, before and
# after (when a build of before is given); peak memory at 48 pixels for 100,000 and 1,000,000
# hanzi.
#
#   bench/sizes_vs_peers.sh [BUILD_FOLDER] [BEFORE_BUILD_FOLDER]   (default: build; needs
#   figlet, toilet, GNU time, and for the outline rows fonts-noto-cjk, else AR PL UMing)
#   KITVU_BENCH_ROUNDS (default 3) rounds; in each, every kitvu command and its dd run once,
#   figlet and toilet once, taking turns. Figures are medians of whole processes.
#
# The input is 100,000 random level-one hanzi (fixed seed) in lines of 10, never wrapped
# (--width=0, figlet -w 161, toilet -w 160).
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
before=${2:+$(cd "$2" && pwd)}
rounds=${KITVU_BENCH_ROUNDS:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kitvu=$build/kitvu
font=$work/kitvu.fnt
cp "$build/kitvu.fnt" "$font"
"$kitvu" font --export=flf --font="$font" >"$work/kitvu.flf"

# fontconfig with no fonts at all: Unifont's glyphs (kitvu.fnt's) scaled.
mkdir -p "$work/no-fonts"
cat >"$work/no-fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig><dir>$work/no-fonts</dir><cachedir>$work/no-fonts-cache</cachedir></fontconfig>
CONF

outline="Noto Serif CJK SC"
if [[ $(fc-list : family) != *"Noto Serif CJK SC"* ]]; then
    outline="AR PL UKai CN"
fi

source "$(dirname "$0")/bench_common.sh"
hanzi 100000 10 >"$work/hanzi"

# Each configuration: a name, then kitvu's options (a leading "nofonts" runs it with no fonts).
configs=(
    "12 bitmap (WenQuanYi strike)|--size=12"
    "12 outline ($outline)|--size=12 --typeface=$outline"
    "16 bitmap (kitvu.fnt)|"
    "16 outline ($outline)|--size=16 --typeface=$outline"
    "24 bitmap (WenQuanYi 12 x 2)|--size=24 --typeface=WenQuanYi Bitmap Song"
    "24 outline ($outline)|--size=24 --typeface=$outline"
    "32 bitmap (Unifont x 2)|nofonts --size=32"
    "32 outline ($outline)|--size=32 --typeface=$outline"
    "48 bitmap (Unifont x 3)|nofonts --size=48"
    "48 outline ($outline)|--size=48 --typeface=$outline"
)

run_config() {
    local index=$1 input=$2
    local setting=${configs[$index]#*|}
    local -a options=()
    local env=()
    if [[ $setting == nofonts* ]]; then
        env=(FONTCONFIG_FILE="$work/no-fonts.conf")
        setting=${setting#nofonts}
    fi
    setting=${setting# }
    if [[ -n $setting ]]; then
        # --typeface=NAME may hold spaces: split on " --" only.
        local rest=$setting
        while [[ -n $rest ]]; do
            local option=${rest%% --*}
            options+=("$option")
            [[ $rest == *" --"* ]] && rest="--${rest#* --}" || rest=""
        done
    fi
    # Through env only when a setting needs it: its exec would be timed with kitvu's.
    if ((${#env[@]} > 0)); then
        env "${env[@]}" "$kitvu" render --font="$font" --width=0 --ink='#' "${options[@]}" \
            <"$input" 2>/dev/null
    else
        "$kitvu" render --font="$font" --width=0 --ink='#' "${options[@]}" <"$input" 2>/dev/null
    fi
}

for ((c = 0; c < ${#configs[@]}; ++c)); do
    run_config "$c" "$work/hanzi" >"$work/art-$c"
done


echo "kitvu render at each size: $rounds rounds, medians of whole processes" >&2
for ((round = 1; round <= rounds; ++round)); do
    for ((c = 0; c < ${#configs[@]}; ++c)); do
        start=${EPOCHREALTIME/./}; run_config "$c" "$work/hanzi" >/dev/null; end=${EPOCHREALTIME/./}
        echo $((end - start)) >>"$work/null-$c"
        # Each run to a file writes a new one: truncating the run before's (up to 250 MB of page
        # cache) would be charged to whichever command comes next; and each starts with no
        # writing-back of the run before's pages still going on (sync, not timed).
        rm -f "$work/out"; sync
        start=${EPOCHREALTIME/./}; run_config "$c" "$work/hanzi" >"$work/out"; end=${EPOCHREALTIME/./}
        echo $((end - start)) >>"$work/file-$c"
        rm -f "$work/out"; sync
        start=${EPOCHREALTIME/./}; dd if="$work/art-$c" bs=256K status=none >"$work/out"; end=${EPOCHREALTIME/./}
        echo $((end - start)) >>"$work/dd-$c"
    done
    rm -f "$work/out"; sync
    start=${EPOCHREALTIME/./}; figlet -C utf8 -w 161 -f "$work/kitvu.flf" <"$work/hanzi" >"$work/out"; end=${EPOCHREALTIME/./}
    echo $((end - start)) >>"$work/figlet"
    rm -f "$work/out"; sync
    start=${EPOCHREALTIME/./}; toilet -w 160 -d "$work" -f kitvu <"$work/hanzi" >"$work/out"; end=${EPOCHREALTIME/./}
    echo $((end - start)) >>"$work/toilet"
    echo "  round $round of $rounds done" >&2
done

ms() { awk -v us="$1" 'BEGIN { printf "%.0f", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "100,000 hanzi in lines of 10, pixels style, medians (ms):"
echo
echo "| size and source | art bytes | kitvu to /dev/null | kitvu to a file | dd of the same bytes to a file | kitvu file / dd |"
echo "|---|---|---|---|---|---|"
for ((c = 0; c < ${#configs[@]}; ++c)); do
    n=$(median "$work/null-$c"); f=$(median "$work/file-$c"); d=$(median "$work/dd-$c")
    echo "| ${configs[$c]%%|*} | $(wc -c <"$work/art-$c") | $(ms "$n") | $(ms "$f") | $(ms "$d") | $(ratio "$f" "$d") |"
done
echo "| figlet, 16 px (its one size), to a file | | | $(ms "$(median "$work/figlet")") | | |"
echo "| toilet, 16 px (its one size), to a file | | | $(ms "$(median "$work/toilet")") | | |"

echo
echo "Peak RSS, 48 pixels ($outline), to /dev/null:"
echo
echo "| hanzi | peak RSS |"
echo "|---|---|"
for copies in 1 10; do
    for ((i = 0; i < copies; ++i)); do cat "$work/hanzi"; done >"$work/big"
    rss=$(/usr/bin/time -f %M "$kitvu" render --font="$font" --width=0 --size=48 \
        --typeface="$outline" <"$work/big" 2>&1 >/dev/null | tail -1)
    echo "| $((copies * 100000)) | $rss KB |"
done
rm -f "$work/big"

# Start-up: each command in turn, many runs.
startup_runs=$((rounds * 60))
programs=(after)
[[ -n $before ]] && programs+=(before)
for ((i = 0; i < startup_runs; ++i)); do
    for program in "${programs[@]}"; do
        binary=$([[ $program == after ]] && echo "$kitvu" || echo "$before/kitvu")
        for command in default size32; do
            [[ $program == before && $command == size32 ]] && continue
            start=${EPOCHREALTIME/./}
            if [[ $command == default ]]; then
                "$binary" render --font="$font" 中国 >/dev/null
            else
                "$binary" render --font="$font" --size=32 中国 >/dev/null
            fi
            end=${EPOCHREALTIME/./}
            echo $((end - start)) >>"$work/startup-$program-$command"
        done
    done
    rm -f "$work/out"
    start=${EPOCHREALTIME/./}; figlet hello >/dev/null; end=${EPOCHREALTIME/./}
    echo $((end - start)) >>"$work/startup-figlet"
done
ms1() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1000 }'; }
f=$(median "$work/startup-figlet")
echo
echo "Start-up as whole processes, medians of $startup_runs runs (ms):"
echo
echo "| command | ms | / figlet hello |"
echo "|---|---|---|"
for program in "${programs[@]}"; do
    for command in default size32; do
        [[ -f $work/startup-$program-$command ]] || continue
        k=$(median "$work/startup-$program-$command")
        label=$([[ $command == default ]] && echo "kitvu render 中国" || echo "kitvu render --size=32 中国")
        echo "| $label ($program) | $(ms1 "$k") | $(ratio "$k" "$f") |"
    done
done
echo "| figlet hello | $(ms1 "$f") | 1.00 |"
