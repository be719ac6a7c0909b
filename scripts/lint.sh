#!/usr/bin/env bash
# Holds the code to the house rules: the naming rule (.clang-tidy) over every source of the
# release build's compile database, and the formatting of .clang-format over every C++ file.
# Run after scripts/build.sh release.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== naming (clang-tidy)"
run-clang-tidy -quiet -p build/release -j "$(nproc)" \
    "$PWD/(types|platform|crawl|decider|picture|css|csm|cli|maschenwart_u|maschenwart|tests|bench)/" >build/release/clang-tidy.log 2>&1 || {
    grep -E 'warning:|error:' build/release/clang-tidy.log | sort -u
    echo "clang-tidy found names against the rule (build/release/clang-tidy.log)"
    exit 1
}

echo "== formatting (clang-format)"
git ls-files '*.h' '*.cpp' | xargs clang-format --dry-run --Werror
