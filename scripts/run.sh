#!/usr/bin/env bash
# Installs what is missing, builds the window program and starts it on the example data: the
# working directory decides which structure files, quotation file and site it sees.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target maschenwart

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "maschenwart is built (build/release/maschenwart/maschenwart), but there is no display" >&2
    echo "(neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot be shown." >&2
    if command -v xvfb-run >/dev/null; then
        echo "To start it on a virtual display anyway (invisible, end it with Ctrl+C):" >&2
        echo "    xvfb-run -a scripts/run.sh" >&2
        echo "To see it, run scripts/screenshot.sh, which saves docs/screenshot.png." >&2
        exit 0
    fi
    exit 1
fi

cd examples
exec ../build/release/maschenwart/maschenwart
