#!/usr/bin/env bash
# Whole process: `knotenjagd search` without a trace against `knotenjagd read` on the same site.
#   bench/whole_process.sh KNOTENJAGD SITE_DIR STF [RUNS]
# Runs both commands RUNS times (default 7), alternating, and prints the median wall-clock and
# CPU (user + system) seconds of each and their ratio.
set -euo pipefail
knotenjagd=$(realpath "$1")
site=$2
stf=$(realpath "$3")
runs=${4:-7}
cd "$site"

measure() {
    local start end
    start=$(date +%s.%N)
    local cpu
    cpu=$( { /usr/bin/time -f "%U %S" "$@" >/dev/null 2>/dev/null; } 2>&1 | tail -n 1)
    end=$(date +%s.%N)
    echo "$(echo "$end - $start" | bc) $(echo "$cpu" | awk '{print $1 + $2}')"
}

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR + 1) / 2)]}'; }

: >/tmp/whole_read
: >/tmp/whole_search
for ((i = 0; i < runs; i++)); do
    measure "$knotenjagd" read 0.html >>/tmp/whole_read
    measure "$knotenjagd" search 0.html "$stf" >>/tmp/whole_search
done
read_wall=$(cut -d' ' -f1 /tmp/whole_read | median)
read_cpu=$(cut -d' ' -f2 /tmp/whole_read | median)
search_wall=$(cut -d' ' -f1 /tmp/whole_search | median)
search_cpu=$(cut -d' ' -f2 /tmp/whole_search | median)
echo "read:   wall ${read_wall}s cpu ${read_cpu}s"
echo "search: wall ${search_wall}s cpu ${search_cpu}s"
echo "ratio:  wall $(echo "scale=2; $search_wall / $read_wall" | bc) cpu $(echo "scale=2; $search_cpu / $read_cpu" | bc)"
