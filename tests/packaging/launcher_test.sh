#!/usr/bin/env bash
# The desktop menu's launcher maschenwart-start in empty homes: on first use it makes the working
# folder with the examples in it and starts the window there; later starts take the same folder
# and change nothing in it. What it cannot do it says in German, on standard error and in a
# message window, and it writes nothing outside the home and runs nothing it reads. The window is
# a stub that records where it was started and how, or, asked for a message window, its text.
#   launcher_test.sh BUILD_DIR   (installs the build into a scratch prefix first)
#   launcher_test.sh PREFIX      (an installed tree of its own: its bin/maschenwart is replaced)
set -euo pipefail
scratch=$(mktemp -d)
# A read-only home would keep its files from being removed.
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
prefix=$(realpath "$1")
if [[ -f $prefix/CMakeCache.txt ]]; then
    cmake --install "$prefix" --prefix "$scratch/prefix" >/dev/null
    prefix=$scratch/prefix
fi
examples=$prefix/share/knotenjagd/examples
cat >"$prefix/bin/maschenwart" <<'STUB'
#!/bin/sh
if [ "${1-}" = --meldung ]; then
    printf '%s\n' "$2" >>"$STUB_NOTICES"
    exit 0
fi
{ pwd; printf '%s\n' "$@"; } >"$STUB_RECORD"
exit 7
STUB
chmod +x "$prefix/bin/maschenwart"

# What shell code in a home's name or in user-dirs.dirs would make if it ran.
marker=$scratch/gelaufen

# The launcher runs with a desktop user's rights: root's power to write past a folder's mode is
# dropped, so that a read-only home is read-only to it as well.
asUser=()
if (($(id -u) == 0)); then
    asUser=(setpriv --bounding-set -dac_override,-dac_read_search,-fowner --inh-caps -all)
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# launch OUT HOME [NAME=VALUE...]: the launcher as a desktop session starts it, with a display
# named and nothing of the test runner's environment; OUT.status gets its exit status, OUT.err its standard error,
# OUT.started the stub's lines and OUT.notices the texts of its message windows.
launch() {
    local out=$1 home=$2 code=0
    shift 2
    rm -f "$out".*
    "${asUser[@]}" env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY=:7 STUB_RECORD="$out.started" \
        STUB_NOTICES="$out.notices" "$@" "$prefix/bin/maschenwart-start" -style "a b" \
        2>"$out.err" || code=$?
    echo "$code" >"$out.status"
}

# outcome OUT: sets status, err, started and notices ("" for none) from a launch's files.
outcome() {
    status=$(<"$1.status")
    err=$(<"$1.err")
    started=$(cat "$1.started" 2>/dev/null || true)
    notices=$(cat "$1.notices" 2>/dev/null || true)
}

# start HOME [NAME=VALUE...]: one launch and its outcome.
start() {
    launch "$scratch/run" "$@"
    outcome "$scratch/run"
    [[ ! -e $marker ]] || fail "$1: shell code ran"
    rm -f "$marker"
}

# expect_started WHAT FOLDER: the window ran in FOLDER with the arguments, its status passed on.
expect_started() {
    [[ $status == 7 && -z $err && -z $notices ]] || fail "$1: status $status, $err, shown: $notices"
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

# user-dirs.dirs is read in the form xdg-user-dirs writes, never run. Each case: the documents
# folder below the home ("" for the home itself), then the file's lines; @HOME@ stands for the
# home, @MARK@ for the marker.
documentsCases=(
    'Eigene Dateien
XDG_DOCUMENTS_DIR="$HOME/Eigene Dateien"'
    'absolut
XDG_DOCUMENTS_DIR="@HOME@/absolut"'
    'a "b" $c `d` \e \f
XDG_DOCUMENTS_DIR="$HOME/a \"b\" \$c \`d\` \\e \f"'
    '
XDG_DOCUMENTS_DIR="$HOME/"'
    'zwei
# XDG_DOCUMENTS_DIR="$HOME/kommentar"
XDG_DESKTOP_DIR="$HOME/Schreibtisch"
  XDG_DOCUMENTS_DIR="$HOME/eins"
XDG_DOCUMENTS_DIR="$HOME/zwei"	
XDG_DOCUMENTS_DIR=$HOME/ohne
XDG_DOCUMENTS_DIR="~/tilde"
XDG_DOCUMENTS_DIR="relativ"
XDG_DOCUMENTS_DIR="${HOME}/klammern"
XDG_DOCUMENTS_DIR = "$HOME/leerzeichen"
MY_XDG_DOCUMENTS_DIR="$HOME/anderer"'
    'gültig
XDG_DOCUMENTS_DIR="$HOME/gültig"
touch @MARK@
XDG_DOCUMENTS_DIR="$(touch @MARK@)"
XDG_DOCUMENTS_DIR="$HOME/$(touch @MARK@)"
XDG_DOCUMENTS_DIR="$HOME/`touch @MARK@`"
XDG_DOCUMENTS_DIR="$HOME/x"; touch @MARK@
XDG_DOCUMENTS_DIR="$HOME/x" && touch @MARK@'
    '
XDG_DOCUMENTS_DIR="/a\"'
)
number=0
for case in "${documentsCases[@]}"; do
    number=$((number + 1))
    home=$scratch/documents$number
    mkdir -p "$home/.config"
    lines=${case#*$'\n'}
    lines=${lines//@HOME@/$home}
    printf '%s\n' "${lines//@MARK@/$marker}" >"$home/.config/user-dirs.dirs"
    folder=${case%%$'\n'*}
    start "$home"
    expect_started "user-dirs.dirs $number" "$home${folder:+/$folder}/Knotenjagd"
done

# Without xdg-user-dir on the PATH the documents folder is the same.
tools=$scratch/werkzeuge
mkdir "$tools"
for bin in /usr/bin/ /bin/; do
    find "$bin" -maxdepth 1 ! -type d ! -name xdg-user-dir -exec ln -sf -t "$tools" {} +
done
home=$scratch/ohne-xdg-user-dir
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/Dokumente"' >"$home/.config/user-dirs.dirs"
start "$home" PATH="$tools"
expect_started "without xdg-user-dir" "$home/Dokumente/Knotenjagd"

# A home whose name is shell code: taken as a name.
home="$scratch/fremd/h \$(touch $marker) ; *"
mkdir -p "$home"
start "$home"
expect_started "a home named like shell code" "$home/Knotenjagd"
diff -r "$examples" "$home/Knotenjagd" >/dev/null || fail "a home named like shell code: not the examples"
start "$home"
expect_started "a home named like shell code, again" "$home/Knotenjagd"

# A link planted at the name the record was once written through: never followed.
home=$scratch/home5
mkdir -p "$home/.config/knotenjagd"
echo unberührt >"$scratch/ziel"
ln -s "$scratch/ziel" "$home/.config/knotenjagd/arbeitsordner.neu"
start "$home"
expect_started "a planted link" "$home/Knotenjagd"
[[ $(<"$scratch/ziel") == unberührt ]] || fail "a planted link was followed"
[[ $(<"$home/.config/knotenjagd/arbeitsordner") == "$home/Knotenjagd" ]] ||
    fail "a planted link: not remembered"
[[ $(cd "$home/.config/knotenjagd" && ls -A | paste -sd ' ') == "arbeitsordner arbeitsordner.neu" ]] ||
    fail "a planted link: left $(ls -A "$home/.config/knotenjagd")"

# Two first starts at once: one folder with the examples, both windows in it, nothing said.
for round in $(seq 30); do
    home=$scratch/zugleich$round
    mkdir "$home"
    launch "$scratch/a" "$home" &
    launch "$scratch/b" "$home" &
    wait
    for run in a b; do
        outcome "$scratch/$run"
        expect_started "two starts at once, round $round, $run" "$home/Knotenjagd"
    done
    diff -r "$examples" "$home/Knotenjagd" >/dev/null || fail "two starts at once: not the examples"
    [[ $(cd "$home" && ls -A | paste -sd ' ') == ".config Knotenjagd" &&
        $(ls -A "$home/.config/knotenjagd") == arbeitsordner ]] ||
        fail "two starts at once left: $(ls -AR "$home")"
done

# The record cannot be written: said, and the window starts all the same.
home=$scratch/home4
mkdir -p "$home/.config"
echo x >"$home/.config/knotenjagd"
start "$home"
record=$home/.config/knotenjagd/arbeitsordner
said="Datei $record kann nicht erstellt werden; der Arbeitsordner $home/Knotenjagd wird beim nächsten Start neu bestimmt."
[[ $status == 7 && $err == "maschenwart-start: $said" && $notices == "$said" ]] ||
    fail "a record that cannot be written: status $status, said '$err', shown '$notices'"
[[ $started == "$home/Knotenjagd"$'\n-style\na b' ]] ||
    fail "a record that cannot be written: started as: $started"

# What cannot be done is said in German on standard error and in a message window, with exit
# status 1 and no window; the home (named like shell code) stays as it was, and its
# surroundings ($place, where a link in the way points to) untouched.
refused() {
    local before
    before=$(cd "$place" && find . | sort)
    start "$home"
    [[ $status == 1 && -z $started ]] || fail "$1: status $status, started '$started'"
    [[ $err == "maschenwart-start: $2" && $notices == "$2" ]] ||
        fail "$1: said '$err', shown '$notices'"
    [[ $(cd "$place" && find . | sort) == "$before" ]] ||
        fail "$1: written: $(cd "$place" && find . | sort | comm -13 <(echo "$before") - | head -3)"
}
inTheWay=": Unter diesem Namen gibt es schon eine Datei oder einen Verweis."

place=$scratch/schreibgeschützt
home="$place/h \$(touch $marker) ; *"
mkdir -p "$home"
chmod a-w "$home"
refused "a read-only home" "Ordner $home/Knotenjagd kann nicht angelegt werden"
# Where no display is named (a shell over ssh), standard error alone.
start "$home" DISPLAY=
[[ $status == 1 && $err == "maschenwart-start: Ordner $home/Knotenjagd kann nicht angelegt werden" &&
    -z $notices ]] || fail "without a display: status $status, said '$err', shown '$notices'"

place=$scratch/datei
home="$place/h \$(touch $marker) ; *"
mkdir -p "$home"
echo x >"$home/Knotenjagd"
refused "a file in the way" "Ordner $home/Knotenjagd kann nicht angelegt werden$inTheWay"
[[ $(<"$home/Knotenjagd") == x ]] || fail "a file in the way was written to"

place=$scratch/verweis
home="$place/h \$(touch $marker) ; *"
mkdir -p "$home"
ln -s "$place/nirgends" "$home/Knotenjagd"
refused "a dangling link in the way" "Ordner $home/Knotenjagd kann nicht angelegt werden$inTheWay"

place=$scratch/dokumente
home="$place/h \$(touch $marker) ; *"
mkdir -p "$home/.config"
echo 'XDG_DOCUMENTS_DIR="$HOME/datei"' >"$home/.config/user-dirs.dirs"
echo x >"$home/datei"
refused "a documents folder that cannot be made" "Ordner $home/datei kann nicht angelegt werden"

((failures == 0)) && echo "launcher checked"
((failures == 0))
