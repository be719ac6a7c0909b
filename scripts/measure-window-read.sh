#!/usr/bin/env bash
# Time and peak memory of reading a large site in the real window, against the command line:
#   scripts/measure-window-read.sh [BUILD_DIR]
# The benchmarks' web-like site of PAGES pages (default 40,000, environment) in a memory file
# system. RUNS rounds (default 7, environment) run one after the other `knotenjagd read 0.html`
# and the window's read, driven by maschenwart_read on a virtual X display (xvfb-run) as a user
# would drive it. /usr/bin/time gives each whole process's wall clock and peak resident memory;
# the driver tells the read's own time, from the click to its end, and the window's resident
# memory once it is shown, before the read. The machine is shared, so the rounds interleave the
# programs and the table shows medians.
# Targets: the window's read takes at most 1.5 times the command line's time, and its peak is at
# most the command line's peak plus the window's own memory at start.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
pages=${PAGES:-40000}
runs=${RUNS:-7}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKJ_BUILD_TESTS=ON \
    -DKJ_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target knotenjagd maschenwart_read >/dev/null
knotenjagd=$(pwd)/$build/cli/knotenjagd
driver=$(pwd)/$build/tests/window/maschenwart_read
examples=$(pwd)/examples

root=/dev/shm
[[ -d $root ]] || root=${TMPDIR:-/tmp}
work=$(mktemp -d "$root/measure-window-read.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$driver" --write-site "$pages" "$work/site" >&2
cd "$work/site"
cp "$examples/zitate.html" .

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
on_display() {
    env -u QT_QPA_PLATFORM -u QT_STYLE_OVERRIDE -u QT_QPA_PLATFORMTHEME \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@" 2>/dev/null
}

: >cli.times
: >window.times
: >window.out
for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -a -o cli.times "$knotenjagd" read 0.html >/dev/null
    on_display /usr/bin/time -f "%e %M" -a -o window.times "$driver" 0.html >>window.out
    tail -n 1 window.out | sed 's/^/    window: /' >&2
done

cli_s=$(cut -d' ' -f1 cli.times | median)
cli_kib=$(cut -d' ' -f2 cli.times | median)
win_s=$(cut -d' ' -f1 window.times | median)
win_kib=$(cut -d' ' -f2 window.times | median)
read_s=$(sed -n 's/.* read \([0-9]*\) ms.*/\1/p' window.out | median | awk '{ printf "%.2f", $1 / 1000 }')
start_kib=$(sed -n 's/^start \([0-9]*\) KiB.*/\1/p' window.out | median)
shown=$(sed -n 's/.* \([0-9]*\) pages.*/\1/p' window.out | tail -n 1)

echo "Reading a web-like site of $pages pages ($shown shown): medians of $runs interleaved rounds."
echo
echo "| | Command line | Window | Window / command line | Target |"
echo "| --- | --- | --- | --- | --- |"
echo "| Time, whole process | $cli_s s | $win_s s | $(ratio "$win_s" "$cli_s") | |"
echo "| Time, the read (click to end) | | $read_s s | $(ratio "$read_s" "$cli_s") | ≤ 1.50 |"
echo "| Peak resident memory | $(mib "$cli_kib") MiB | $(mib "$win_kib") MiB | $(ratio "$win_kib" "$cli_kib") | ≤ $(mib $((cli_kib + start_kib))) MiB |"
echo
echo "The window's own resident memory once shown, before the read: $(mib "$start_kib") MiB."
