#!/usr/bin/env bash
# Installs what is missing, builds, and shows the shipped example data.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release

cd examples
for structure in *.stf; do
    [[ -e $structure ]] || continue
    ../build/release/cli/knotenjagd show-stf "$structure"
    echo
done
