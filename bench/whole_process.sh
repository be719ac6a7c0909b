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
    local start end cpu
    start=$(date +%s.%N)
    /usr/bin/time -o /tmp/whole_time -f "%U %S" "$@" >/dev/null
    end=$(date +%s.%N)
    cpu=$(awk '{print $1 + $2}' /tmp/whole_time)
    echo "$(echo "$end - $start" | bc) $cpu"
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
