#!/usr/bin/env bash
# Configures and builds one preset of CMakePresets.json (release, sanitize or fuzz) in its
# folder under build/: scripts/build.sh PRESET [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
shift
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset"
