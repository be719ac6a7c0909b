#!/usr/bin/env bash
# The manual pages render without a single warning of groff (of every kind, undefined macros
# too), and their sources are ASCII (the umlauts are escapes), so that no reader depends on
# guessing the encoding.
#   man_lint.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
    if LC_ALL=C grep -n '[^[:print:][:space:]]' "$page"; then
        echo "$page: not ASCII" >&2
        status=1
    fi
    warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
    if [[ -n $warnings ]]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        status=1
    fi
    # The page must say something: its name section and its synopsis.
    rendered=$(groff -man -Tutf8 -P-c "$page" 2>/dev/null | sed 's/.\x08//g')
    for heading in BEZEICHNUNG "ÜBERSICHT" BESCHREIBUNG OPTIONEN EXIT-STATUS; do
        if ! grep -q "^$heading\$" <<<"$rendered"; then
            echo "$page: no section $heading" >&2
            status=1
        fi
    done
done
exit $status
