#!/usr/bin/env bash
# The programs run on every amd64 processor: no build file asks the compiler for instructions
# beyond the baseline, the set-bit count instruction occurs only in the functions that the bit
# counting chooses at run time, and the command line answers alike with that choice switched off.
#   baseline_test.sh SOURCE_DIR KNOTENJAGD [OTHER_PROGRAM...]
set -euo pipefail
source=$(realpath "$1")
knotenjagd=$(realpath "$2")
shift
programs=("$@")

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Options that let the compiler use instructions a baseline processor lacks.
beyond=$(cd "$source" && grep -rnE --include=CMakeLists.txt --include='*.cmake' \
    --include=CMakePresets.json --exclude-dir=build \
    -e '-march=|-mavx|-msse[34]|-mssse3|-mpopcnt|-mbmi|-mfma|-mf16c|-mlzcnt|-mmovbe|-mcx16|-mx86-64-v' . ||
    true)
[[ -z $beyond ]] || fail "options beyond the baseline: $beyond"

if [[ $(uname -m) == x86_64 ]]; then
    for program in "${programs[@]}"; do
        # Each popcnt with the function it stands in: only the bit counting's byInstruction<...>,
        # which it calls where the processor has the instruction.
        code=$(objdump -d -C --no-show-raw-insn "$program")
        stray=$(awk '
            /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name) }
            /\tpopcnt/ && name !~ /^int kj::decider::\(anonymous namespace\)::byInstruction</ {
                print name
            }' <<<"$code" | sort -u)
        [[ -z $stray ]] || fail "$(basename "$program"): popcnt outside the chosen functions: $stray"
        [[ $code == *"kj::decider::(anonymous namespace)::byInstruction<"* ]] ||
            fail "$(basename "$program"): no chosen bit counting found"
    done
fi

# The examples' structures counted and placed, directed and undirected, both ways of counting.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source/examples"
for undirected in "" --undirected; do
    "$knotenjagd" search --count --placement $undirected 0.html ./*.stf >"$scratch/fast"
    KJ_NO_POPCNT=1 "$knotenjagd" search --count --placement $undirected 0.html ./*.stf >"$scratch/portable"
    cmp -s "$scratch/fast" "$scratch/portable" || fail "the answers differ without the instruction ${undirected}"
    [[ -s $scratch/fast ]] || fail "no answers ${undirected}"
done

if ((failures > 0)); then
    exit 1
fi
echo "baseline instructions only, answers alike without the instruction"
