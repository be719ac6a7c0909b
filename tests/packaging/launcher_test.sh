#!/usr/bin/env bash
# The desktop menu's launcher maschenwart-start in empty homes: on first use it makes the working
# folder with the examples in it and starts the window there; later starts take the same folder
# and change nothing in it. The window is a stub that records where it was started and how.
#   launcher_test.sh BUILD_DIR   (installs the build into a scratch prefix first)
#   launcher_test.sh PREFIX      (an installed tree of its own: its bin/maschenwart is replaced)
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$(realpath "$1")
if [[ -f $prefix/CMakeCache.txt ]]; then
    cmake --install "$prefix" --prefix "$scratch/prefix" >/dev/null
    prefix=$scratch/prefix
fi
examples=$prefix/share/knotenjagd/examples
cat >"$prefix/bin/maschenwart" <<'STUB'
#!/bin/sh
{ pwd; printf '%s\n' "$@"; } >"$STUB_RECORD"
exit 7
STUB
chmod +x "$prefix/bin/maschenwart"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# start HOME [NAME=VALUE...]: the launcher as a desktop session starts it, with nothing of the
# test runner's environment; sets status, err and started (the stub's lines, or "").
start() {
    local home=$1
    shift
    rm -f "$scratch/record"
    status=0
    env -i HOME="$home" PATH=/usr/bin:/bin STUB_RECORD="$scratch/record" "$@" \
        "$prefix/bin/maschenwart-start" -style "a b" 2>"$scratch/err" || status=$?
    err=$(<"$scratch/err")
    started=$(cat "$scratch/record" 2>/dev/null || true)
}

# expect_started WHAT FOLDER: the window ran in FOLDER with the arguments, its status passed on.
expect_started() {
    [[ $status == 7 && -z $err ]] || fail "$1: status $status, $err"
    [[ $started == "$2"$'\n-style\na b' ]] || fail "$1: started as: $started"
}

[[ -f $examples/zitate.html && -f $examples/0.html && -f $examples/dreieck.stf ]] ||
    fail "no examples in $examples"

# First start in an empty home, no documents folder set up: ~/Knotenjagd with the examples.
home=$scratch/home1
mkdir "$home"
start "$home"
expect_started "first start" "$home/Knotenjagd"
diff -r "$examples" "$home/Knotenjagd" >/dev/null || fail "first start: not the examples"
[[ $(cd "$home" && ls -A | paste -sd ' ') == ".config Knotenjagd" ]] ||
    fail "first start left: $(ls -A "$home")"
[[ $(<"$home/.config/knotenjagd/arbeitsordner") == "$home/Knotenjagd" ]] || fail "not remembered"

# Later starts: the same folder, what the user changed stays changed, nothing comes back.
echo "eigenes Zitat" >>"$home/Knotenjagd/zitate.html"
cp "$home/Knotenjagd/zitate.html" "$scratch/changed"
rm "$home/Knotenjagd/kreis.stf"
echo eigen >"$home/Knotenjagd/eigen.stf"
start "$home"
expect_started "second start" "$home/Knotenjagd"
cmp -s "$home/Knotenjagd/zitate.html" "$scratch/changed" || fail "second start: zitate.html overwritten"
[[ ! -e $home/Knotenjagd/kreis.stf && $(<"$home/Knotenjagd/eigen.stf") == eigen ]] ||
    fail "second start changed the folder"

# A deleted folder is made again, with the examples.
rm -r "$home/Knotenjagd"
start "$home"
expect_started "deleted folder" "$home/Knotenjagd"
diff -r "$examples" "$home/Knotenjagd" >/dev/null || fail "deleted folder: not the examples"

# A documents folder of its own (with a blank), and its settings elsewhere: the folder goes there
# and stays there when the documents folder is set up anew.
home=$scratch/home2
settings=$home/einstellungen
mkdir -p "$settings"
echo 'XDG_DOCUMENTS_DIR="$HOME/Meine Dokumente"' >"$settings/user-dirs.dirs"
start "$home" XDG_CONFIG_HOME="$settings"
expect_started "documents folder" "$home/Meine Dokumente/Knotenjagd"
diff -r "$examples" "$home/Meine Dokumente/Knotenjagd" >/dev/null ||
    fail "documents folder: not the examples"
[[ -s $settings/knotenjagd/arbeitsordner ]] || fail "not remembered in XDG_CONFIG_HOME"
echo 'XDG_DOCUMENTS_DIR="$HOME/Dokumente"' >"$settings/user-dirs.dirs"
start "$home" XDG_CONFIG_HOME="$settings"
expect_started "documents folder moved" "$home/Meine Dokumente/Knotenjagd"
[[ ! -e $home/Dokumente ]] || fail "a second folder was made"

# A folder that is there already is the user's: used as it is.
home=$scratch/home3
mkdir -p "$home/Knotenjagd"
echo mein >"$home/Knotenjagd/zitate.html"
start "$home"
expect_started "a folder of the user's" "$home/Knotenjagd"
[[ $(cd "$home/Knotenjagd" && ls -A) == zitate.html && $(<"$home/Knotenjagd/zitate.html") == mein ]] ||
    fail "a folder of the user's was written to"

# A folder that cannot be made: said, and no window.
home=$scratch/home4
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/datei"' >"$home/.config/user-dirs.dirs"
echo x >"$home/datei"
start "$home"
[[ $status == 1 && -z $started && $err == "maschenwart-start: Ordner $home/datei kann nicht angelegt werden" ]] ||
    fail "a folder that cannot be made: status $status, started '$started', $err"

((failures == 0)) && echo "launcher checked"
((failures == 0))
