#!/usr/bin/env bash
# Draws the example site with a placement of the triangle marked, for the README:
#   scripts/highlight-picture.sh [KNOTENJAGD]   (writes docs/highlight.svg)
# The program draws the picture with Graphviz's library; no dot program is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
knotenjagd=$(realpath "${1:-build/release/cli/knotenjagd}")
(cd examples && "$knotenjagd" dot --highlight dreieck.stf --format svg -o ../docs/highlight.svg 0.html)
