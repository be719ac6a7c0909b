#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a release build, once in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

echo "== release build"
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build/release --output-on-failure -j2

echo "== sanitized build (AddressSanitizer, UndefinedBehaviorSanitizer)"
scripts/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DKJ_SANITIZE=ON -DKJ_BUILD_BENCH=OFF
ctest --test-dir build/sanitize --output-on-failure -j2

echo "== fuzz targets (bounded runs)"
if compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
    scripts/fuzz.sh 15
else
    echo "Clang's fuzzer runtime is not installed; fuzz targets skipped."
fi
