#!/usr/bin/env bash
# Peak memory and time of a search with a long trace in the real window, against the command line:
#   scripts/measure-window.sh [BUILD_DIR]
# A complete site of 10 pages (every page links every other) and two structures that it does not
# contain, so that every placement is tried: a path of 11 vertices (a trace of 427,785,090 bytes)
# and the same path among 14 vertices (546,154,290 bytes, past the window's bound of 512 MiB).
# The window runs on a virtual X display (xvfb-run), driven by maschenwart_search as a user would
# drive it; /usr/bin/time gives the peak resident memory and the time of each whole process, the
# window's start included.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKJ_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target knotenjagd maschenwart_search >/dev/null
knotenjagd=$(pwd)/$build/cli/knotenjagd
driver=$(pwd)/$build/tests/window/maschenwart_search
examples=$(pwd)/examples

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$examples/zitate.html" .
for i in $(seq 0 9); do
    {
        echo "<html><body>"
        for j in $(seq 0 9); do
            if [[ $i != "$j" ]]; then echo "<a href=\"$j.html\">$j</a>"; fi
        done
        echo "</body></html>"
    } >"$i.html"
done
"$knotenjagd" make-stf pfad11.stf --name Pfad11 --path 0,1,2,3,4,5,6,7,8,9,10
"$knotenjagd" make-stf pfad11-in-14.stf --name Pfad11in14 --vertices 14 --path 0,1,2,3,4,5,6,7,8,9,10

mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
bound=$((512 << 20))

# Each run three times; the medians count (the machine is shared, single runs scatter).
median() { sort -n | sed -n 2p; }
runs=3

echo "| Structure | Trace bytes | Command line | Window | Window peak RSS | Target RSS | Time ratio |"
echo "| --- | --- | --- | --- | --- | --- | --- |"
for stf in pfad11.stf pfad11-in-14.stf; do
    : >cli.times
    : >window.times
    for _ in $(seq "$runs"); do
        /usr/bin/time -f "%e %M" -a -o cli.times "$knotenjagd" search --trace trace.txt 0.html "$stf" >/dev/null
        trace=$(stat -c %s trace.txt)
        rm trace.txt
        env -u QT_QPA_PLATFORM -u QT_STYLE_OVERRIDE -u QT_QPA_PLATFORMTHEME \
            xvfb-run -a -s "-screen 0 1280x1024x24" \
            /usr/bin/time -f "%e %M" -a -o window.times "$driver" 0.html "$stf" 2>/dev/null |
            sed 's/^/    window: /' >&2
    done
    cli_s=$(cut -d' ' -f1 cli.times | median)
    cli_kib=$(cut -d' ' -f2 cli.times | median)
    win_s=$(cut -d' ' -f1 window.times | median)
    win_kib=$(cut -d' ' -f2 window.times | median)
    kept=$((trace < bound ? trace : bound))
    # The site of ten pages takes a few kilobytes; it is left out of the target.
    target_mib=$(awk -v t="$kept" 'BEGIN { printf "%.0f", 1.5 * t / 1048576 + 100 }')
    ratio=$(awk -v w="$win_s" -v c="$cli_s" 'BEGIN { printf "%.2f", w / c }')
    echo "| $stf | $trace | ${cli_s} s, $(mib "$cli_kib") MiB | ${win_s} s | $(mib "$win_kib") MiB | $target_mib MiB | $ratio (target 2) |"
done

# Two searches one after the other: the first trace is let go before the second is kept.
env -u QT_QPA_PLATFORM -u QT_STYLE_OVERRIDE -u QT_QPA_PLATFORMTHEME \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/bin/time -f "%e %M" -o window.time "$driver" 0.html pfad11.stf 2 2>/dev/null |
    sed 's/^/    window: /' >&2
read -r win_s win_kib <window.time
echo
echo "Two searches of pfad11.stf in one window: ${win_s} s, peak $(mib "$win_kib") MiB."
