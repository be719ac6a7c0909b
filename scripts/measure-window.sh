#!/usr/bin/env bash
# Time and peak memory of a search with a long trace in the real window, against the command line:
#   scripts/measure-window.sh [BUILD_DIR [BASE_BUILD_DIR]]
# A complete site of 10 pages (every page links every other) and two structures that it does not
# contain, so that every placement is tried: a path of 11 vertices (a trace of 427,785,090 bytes)
# and the same path among 14 vertices (546,154,290 bytes, past the window's bound of 512 MiB).
# The window runs on a virtual X display (xvfb-run), driven by maschenwart_search as a user would
# drive it; /usr/bin/time gives the time (wall clock and processor) and the peak resident memory
# of each whole process, the window's start included.
#
# Time: RUNS rounds (default 9, environment), each running one after the other the command line
# `knotenjagd search --trace FILE` with the file on disk, the same with the file on tmpfs
# (/dev/shm), and the window's search without a paste (the clipboard is offered the text but not
# asked for it); with BASE_BUILD_DIR also that build's window, as its driver runs it. The machine
# is shared, so the rounds interleave the programs and the table shows medians.
#
# Memory: the window's search followed by a paste of the clipboard's text (the driver asks for it
# as a paste would), three times. The window keeps the trace in a memory file, outside its resident
# set, until the paste shows it; the peak counts both: the larger of the resident peak and what
# was held after the search (resident + memory file).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
base=${2:-}
runs=${RUNS:-9}

scripts/install-deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKJ_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target knotenjagd maschenwart_search >/dev/null
knotenjagd=$(pwd)/$build/cli/knotenjagd
driver=$(pwd)/$build/tests/window/maschenwart_search
base_driver=
if [[ -n $base ]]; then
    base_driver=$(cd "$base" && pwd)/tests/window/maschenwart_search
fi
examples=$(pwd)/examples

work=$(mktemp -d)
shm=$(mktemp -d /dev/shm/measure-window.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT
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
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# One program's times (lines "wall user system maxrss_kib"): "wall processor" medians.
medians() {
    local wall cpu
    wall=$(cut -d' ' -f1 "$1" | median)
    cpu=$(awk '{ print $2 + $3 }' "$1" | median)
    echo "$wall $cpu"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
timed() { # OUT PROGRAM ARGS...: appends "wall user system maxrss_kib" of one run to OUT
    local out=$1
    shift
    /usr/bin/time -f "%e %U %S %M" -a -o "$out" "$@"
}
on_display() {
    env -u QT_QPA_PLATFORM -u QT_STYLE_OVERRIDE -u QT_QPA_PLATFORMTHEME \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@" 2>/dev/null
}

bound=$((512 << 20))
echo "Time: medians of $runs interleaved rounds, wall clock / processor (user + system), in s."
echo
header="| Structure | Trace bytes | Command line, file on disk | Command line, file on tmpfs | Window | Window / command line (disk) | Window / command line (tmpfs) |"
rule="| --- | --- | --- | --- | --- | --- | --- |"
if [[ -n $base_driver ]]; then
    header="$header Base window | Base window / command line (disk) |"
    rule="$rule --- | --- |"
fi
echo "$header"
echo "$rule"
declare -A traces
for stf in pfad11.stf pfad11-in-14.stf; do
    : >cli.times
    : >tmpfs.times
    : >window.times
    : >base.times
    for _ in $(seq "$runs"); do
        timed cli.times "$knotenjagd" search --trace trace.txt 0.html "$stf" >/dev/null
        trace=$(stat -c %s trace.txt)
        rm trace.txt
        timed tmpfs.times "$knotenjagd" search --trace "$shm/trace.txt" 0.html "$stf" >/dev/null
        rm "$shm/trace.txt"
        on_display /usr/bin/time -f "%e %U %S %M" -a -o window.times \
            "$driver" --no-paste 0.html "$stf" | sed 's/^/    window: /' >&2
        if [[ -n $base_driver ]]; then
            on_display /usr/bin/time -f "%e %U %S %M" -a -o base.times \
                "$base_driver" 0.html "$stf" | sed 's/^/    base window: /' >&2
        fi
    done
    traces[$stf]=$trace
    read -r cli_wall cli_cpu < <(medians cli.times)
    read -r tmpfs_wall tmpfs_cpu < <(medians tmpfs.times)
    read -r win_wall win_cpu < <(medians window.times)
    line="| $stf | $trace | $cli_wall / $cli_cpu | $tmpfs_wall / $tmpfs_cpu | $win_wall / $win_cpu"
    line="$line | $(ratio "$win_wall" "$cli_wall") / $(ratio "$win_cpu" "$cli_cpu")"
    line="$line | $(ratio "$win_wall" "$tmpfs_wall") / $(ratio "$win_cpu" "$tmpfs_cpu") |"
    if [[ -n $base_driver ]]; then
        read -r base_wall base_cpu < <(medians base.times)
        line="$line $base_wall / $base_cpu | $(ratio "$base_wall" "$cli_wall") / $(ratio "$base_cpu" "$cli_cpu") |"
    fi
    echo "$line"
done

echo
echo "Memory: medians of 3 runs of the window's search followed by a paste."
echo
echo "| Structure | Window peak resident | Held after the search (resident + memory file) | Peak | Target | Paste |"
echo "| --- | --- | --- | --- | --- | --- |"
for stf in pfad11.stf pfad11-in-14.stf; do
    : >paste.times
    : >held.kib
    : >paste.ms
    for _ in 1 2 3; do
        on_display /usr/bin/time -f "%e %U %S %M" -a -o paste.times "$driver" 0.html "$stf" >out.txt
        sed 's/^/    window: /' out.txt >&2
        sed -n 's/.* held \([0-9]*\) KiB resident + \([0-9]*\) KiB memory file/\1 \2/p' out.txt |
            awk '{ print $1 + $2 }' >>held.kib
        sed -n 's/.*asked for in \([0-9]*\) ms/\1/p' out.txt >>paste.ms
        shown=$(sed -n 's/^clipboard \([0-9]*\) bytes.*/\1/p' out.txt)
    done
    peak_kib=$(cut -d' ' -f4 paste.times | median)
    held_kib=$(median <held.kib)
    kept=$((traces[$stf] < bound ? traces[$stf] : bound))
    # The site of ten pages takes a few kilobytes; it is left out of the target.
    target_mib=$(awk -v t="$kept" 'BEGIN { printf "%.0f", 1.5 * t / 1048576 + 100 }')
    both=$((peak_kib > held_kib ? peak_kib : held_kib))
    echo "| $stf | $(mib "$peak_kib") MiB | $(mib "$held_kib") MiB | $(mib "$both") MiB | $target_mib MiB | $(median <paste.ms) ms for $shown bytes |"
done

# Two searches one after the other: the first trace is let go before the second is kept.
on_display /usr/bin/time -f "%e %U %S %M" -o window.time "$driver" 0.html pfad11.stf 2 >out.txt
sed 's/^/    window: /' out.txt >&2
read -r win_s _ _ win_kib <window.time
held_kib=$(sed -n 's/.* held \([0-9]*\) KiB resident + \([0-9]*\) KiB memory file/\1 \2/p' out.txt |
    awk '{ s = $1 + $2; if (s > m) m = s } END { print m }')
both=$((win_kib > held_kib ? win_kib : held_kib))
echo
echo "Two searches of pfad11.stf in one window, each followed by a paste: ${win_s} s, peak $(mib "$both") MiB."
