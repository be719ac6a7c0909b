#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a release build, once in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer; the naming rule and the formatting
# are checked between the two.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

echo "== release build"
scripts/build.sh release
ctest --preset release
scripts/lint.sh

echo "== sanitized build (AddressSanitizer, UndefinedBehaviorSanitizer)"
scripts/build.sh sanitize
ctest --preset sanitize

echo "== fuzz targets (bounded runs)"
if compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    scripts/fuzz.sh 15
else
    echo "Clang's fuzzer runtime is not installed; fuzz targets skipped."
fi
