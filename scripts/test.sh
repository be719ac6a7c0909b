#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a release build, once in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer; the naming rule and the formatting
# are checked between the two. Each step says how long it took, and the end a table of all of
# them (also in build/test-times.txt), so that whoever changes the test command sees its cost.
set -euo pipefail
cd "$(dirname "$0")/.."

names=()
seconds=()
rm -f build/release/ctest-summary.log build/sanitize/ctest-summary.log

duration() {
    printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}

# The table goes to the terminal and to a file that outlives the scrollback; a failed step
# still gets its row, so a red run shows where the time went before it stopped.
time_table() {
    local total=0 i
    {
        echo "== time per step (wall clock)"
        for i in "${!names[@]}"; do
            printf '%-24s %s\n' "${names[i]}" "$(duration "${seconds[i]}")"
            total=$((total + seconds[i]))
        done
        printf '%-24s %s\n' "total" "$(duration "$total")"
        for i in release sanitize; do
            if [[ -f build/$i/ctest-summary.log ]]; then
                echo "== $i ctest"
                grep -E 'tests passed|tests failed|Total Test time' build/$i/ctest-summary.log || true
            fi
        done
    } | tee build/test-times.txt
}

# Runs one step, prints its time, and ends the whole run with the step's status when it fails:
# the same as set -e would, one table later.
step() {
    local name=$1 start status=0
    shift
    start=$(date +%s)
    "$@" || status=$?
    names+=("$name")
    seconds+=($(($(date +%s) - start)))
    if ((status != 0)); then
        names[-1]="$name (failed)"
        echo "== $name failed after $(duration "${seconds[-1]}")"
        mkdir -p build
        time_table
        exit "$status"
    fi
    echo "== $name took $(duration "${seconds[-1]}")"
}

# ctest's output stays on the terminal as it comes; a copy lets the table repeat its summary, so
# that the run's last lines still say how many tests passed.
ctest_logged() {
    rm -f "build/$1/ctest-summary.log"
    ctest --preset "$1" | tee "build/$1/ctest-summary.log"
}

fuzz_bounded() {
    if compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
        scripts/fuzz.sh 15
    else
        echo "Clang's fuzzer runtime is not installed; fuzz targets skipped."
    fi
}

step install scripts/install-deps.sh

echo "== release build"
step "release build" scripts/build.sh release
step "release ctest" ctest_logged release
step lint scripts/lint.sh

echo "== sanitized build (AddressSanitizer, UndefinedBehaviorSanitizer)"
step "sanitize build" scripts/build.sh sanitize
step "sanitize ctest" ctest_logged sanitize

echo "== fuzz targets (bounded runs)"
step fuzz fuzz_bounded

time_table
