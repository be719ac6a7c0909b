#!/usr/bin/env bash
# Draws the example site with a placement of the triangle marked, for the README:
#   scripts/highlight-picture.sh [KNOTENJAGD]   (writes docs/highlight.svg; needs Graphviz `dot`)
set -euo pipefail
cd "$(dirname "$0")/.."
knotenjagd=$(realpath "${1:-build/release/cli/knotenjagd}")
(cd examples && "$knotenjagd" dot --highlight dreieck.stf 0.html) | dot -Tsvg >docs/highlight.svg
