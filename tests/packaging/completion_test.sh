#!/usr/bin/env bash
# Drives the bash completion of knotenjagd through bash's own machinery: the script is sourced in
# a bash without start files, the function registered for knotenjagd is called with COMP_WORDS,
# COMP_CWORD, COMP_LINE and COMP_POINT as bash sets them, and COMPREPLY is compared.
#   bash --norc --noprofile completion_test.sh COMPLETION_SCRIPT
set -uo pipefail
script=$(realpath "$1")
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
mkdir plain awkward
(
    cd plain || exit 1
    mkdir sub 'with space'
    touch a.stf B.STF c.html d.htm notes.txt zitate.html sub/x.stf 'with space/y.stf'
)
# Names that a shell would split, glob or run if the completion let it.
(
    cd awkward || exit 1
    mkdir $'ordner\nneu'
    touch a.html '[ab].html' '*.html' 'b c.html' $'neue\nzeile.html' '$(touch gemacht).html' \
        's t.stf' '[x].stf' '*.stf' $'ordner\nneu/y.stf'
)

# shellcheck source=/dev/null
source "$script"
registered=$(complete -p knotenjagd)
function=${registered#*-F }
function=${function%% *}
if [[ $registered != "complete -F "* || $(type -t "$function") != function ]]; then
    echo "knotenjagd has no completion function: $registered"
    exit 1
fi

# Each case: the words of the line as bash splits them ("=" is a word of its own), the last one
# being completed ("" for a fresh word) as typed; then the replies, sorted, separated by commas,
# a line break in a name shown as \n.
plainCases=(
    'knotenjagd ""|--help,--version,-h,dot,generate,make-stf,read,search,show-stf'
    'knotenjagd s|search,show-stf'
    'knotenjagd read --|--format,--help,--html,--quiet,--undirected,--version'
    'knotenjagd read --format ""|graphml,json,text'
    'knotenjagd read --format = j|json'
    'knotenjagd search --format ""|json,text'
    'knotenjagd read ""|c.html,d.htm,sub,with space,zitate.html'
    'knotenjagd read -- ""|c.html,d.htm,sub,with space,zitate.html'
    'knotenjagd read c.html ""|'
    'knotenjagd search c.html ""|B.STF,a.stf,sub,with space'
    'knotenjagd search --trace t.txt c.html a.stf ""|B.STF,a.stf,sub,with space'
    'knotenjagd search c.html sub/|sub/x.stf'
    'knotenjagd search c.html with\ space/|with space/y.stf'
    'knotenjagd search --trace ""|B.STF,a.stf,c.html,d.htm,notes.txt,sub,with space,zitate.html'
    'knotenjagd search --|--all,--count,--format,--help,--html,--limit,--placement,--quiet,--trace,--undirected,--version'
    'knotenjagd search --all --limit 3 c.html ""|B.STF,a.stf,sub,with space'
    'knotenjagd search --all --limit ""|'
    'knotenjagd generate --dir ""|sub,with space'
    'knotenjagd generate --dir = s|sub'
    'knotenjagd generate --dir = ""|sub,with space'
    'knotenjagd generate --avoid ""|B.STF,a.stf,sub,with space'
    'knotenjagd generate -n 5 ""|B.STF,a.stf,sub,with space'
    'knotenjagd generate -n ""|'
    'knotenjagd generate a.stf ""|'
    'knotenjagd generate --quotes z|zitate.html'
    'knotenjagd dot --highlight ""|B.STF,a.stf,sub,with space'
    'knotenjagd dot --|--format,--help,--highlight,--html,--quiet,--undirected,--version'
    'knotenjagd dot --format ""|dot,png,svg'
    'knotenjagd show-stf --format ""|png,svg,text'
    'knotenjagd show-stf -o ""|B.STF,a.stf,c.html,d.htm,notes.txt,sub,with space,zitate.html'
    'knotenjagd show-stf ""|B.STF,a.stf,sub,with space'
    'knotenjagd make-stf ""|B.STF,a.stf,c.html,d.htm,notes.txt,sub,with space,zitate.html'
    'knotenjagd make-stf x.stf --name ""|'
    'knotenjagd make-stf x.stf --min|--min-in,--min-out'
    'knotenjagd nichts ""|'
)
awkwardCases=(
    'knotenjagd read ""|$(touch gemacht).html,*.html,[ab].html,a.html,b c.html,neue\nzeile.html,ordner\nneu'
    'knotenjagd read "["|[ab].html'
    'knotenjagd read "*"|*.html'
    'knotenjagd read "b\\ "|b c.html'
    'knotenjagd read "\"b c"|b c.html'
    'knotenjagd read "\$("|$(touch gemacht).html'
    'knotenjagd read neue|neue\nzeile.html'
    'knotenjagd search a.html ""|*.stf,[x].stf,ordner\nneu,s t.stf'
    'knotenjagd search a.html $'"'"'ordner\nneu/'"'"'|ordner\nneu/y.stf'
    'knotenjagd generate --dir ""|ordner\nneu'
    'knotenjagd generate --dir o|ordner\nneu'
    'knotenjagd make-stf "["|[ab].html,[x].stf'
)

failures=0
# run_cases FOLDER CASE...: the cases completed in that folder.
run_cases() {
    local entry line expected actual
    cd "$folder/$1" || exit 1
    shift
    for entry in "$@"; do
        line=${entry%%|*}
        expected=${entry#*|}
        eval "COMP_WORDS=($line)"
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=()
        "$function" knotenjagd "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        actual=$(printf '%s\n' "${COMPREPLY[@]//$'\n'/\\n}" | LC_ALL=C sort | paste -sd ',')
        if [[ $actual != "$expected" ]]; then
            echo "FAIL: $line"
            echo "  expected: $expected"
            echo "  actual:   $actual"
            failures=$((failures + 1))
        fi
    done
}
run_cases plain "${plainCases[@]}"
run_cases awkward "${awkwardCases[@]}"
if [[ -e $folder/awkward/gemacht ]]; then
    echo "FAIL: a name was run"
    failures=$((failures + 1))
fi
echo "$((${#plainCases[@]} + ${#awkwardCases[@]})) cases, $failures failed"
((failures == 0))
