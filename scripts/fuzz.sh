#!/usr/bin/env bash
# Builds the libFuzzer targets with Clang 14 and runs each one: scripts/fuzz.sh [SECONDS] [TARGET...]
# Every target runs for SECONDS (default 15) on its committed seed corpus, in a scratch copy so
# that the repository is not changed; any finding fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-15}
shift || true

scripts/build.sh fuzz

targets=("$@")
if ((${#targets[@]} == 0)); then
    for source in fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

for target in "${targets[@]}"; do
    corpus=fuzz/corpus/${target%_fuzz}
    work=$scratch/$target
    mkdir -p "$work/corpus" "$work/artifacts"
    cp -r "$corpus"/. "$work/corpus/" 2>/dev/null || true
    echo "== fuzzing $target for ${seconds}s"
    if ! build/fuzz/fuzz/"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
        -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" \
        >"$work/log" 2>&1; then
        tail -n 60 "$work/log"
        mkdir -p fuzz-findings
        cp "$work"/artifacts/* fuzz-findings/ 2>/dev/null || true
        echo "$target: finding kept in fuzz-findings/"
        exit 1
    fi
    grep -E "stat::number_of_executed_units|Done" "$work/log" | tail -n 2
done
