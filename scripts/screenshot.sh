#!/usr/bin/env bash
# Takes docs/screenshot.png: starts the real window on a virtual X display in examples/, loads
# four structures, reads the site, searches all structures and saves a picture of the window.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target maschenwart_screenshot

out=$(pwd)/docs/screenshot.png
mkdir -p docs
cd examples
# The window's own style and fonts, not those of a desktop session that happens to be running.
env -u QT_QPA_PLATFORM -u QT_STYLE_OVERRIDE -u QT_QPA_PLATFORMTHEME \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    ../build/release/tests/window/maschenwart_screenshot "$out"
echo "Saved $out"
