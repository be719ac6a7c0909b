#!/usr/bin/env bash
# Builds the Debian package of a finished build with CPack, unpacks it into a scratch root and
# checks what a desktop and a shell need: the programs, manual pages, completion, desktop entry
# with its launcher, icon, AppStream metadata and examples, the copyright and changelog, and the
# package's computed dependencies; then lintian's verdict on the package.
#   deb_test.sh BUILD_DIR WITH_WINDOW(ON|OFF) SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
withWindow=$2
source=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi
packages=("$scratch"/out/knotenjagd_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || { echo "no knotenjagd_*.deb"; ls "$scratch/out"; exit 1; }
package=${packages[0]}
echo "built $(basename "$package")"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

info=$(dpkg-deb --info "$package")
version=$("$build/cli/knotenjagd" --version | cut -d' ' -f2)
grep -q "^ Package: knotenjagd$" <<<"$info" || fail "package name"
grep -q "^ Version: $version$" <<<"$info" || fail "version $version"
depends=$(grep "^ Depends: " <<<"$info" || true)
[[ $depends == *libc6* && $depends == *libstdc++6* && $depends == *libgumbo1* &&
    $depends == *libgvc6* ]] || fail "computed Depends: $depends"
if [[ $withWindow == ON ]]; then
    [[ $depends == *libqt6widgets6* && $depends == *qt6-qpa-plugins* &&
        $depends == *libqt6svg6* ]] || fail "Depends: $depends"
fi

root=$scratch/root
dpkg -x "$package" "$root"
files=(
    usr/bin/knotenjagd
    usr/share/man/man1/knotenjagd.1.gz
    usr/share/bash-completion/completions/knotenjagd
    usr/share/doc/knotenjagd/copyright
    usr/share/doc/knotenjagd/changelog.gz
)
examples=()
if [[ $withWindow == ON ]]; then
    files+=(
        usr/bin/maschenwart
        usr/bin/maschenwart-start
        usr/share/man/man1/maschenwart.1.gz
        usr/share/man/man1/maschenwart-start.1.gz
        usr/share/applications/knotenjagd.desktop
        usr/share/icons/hicolor/scalable/apps/knotenjagd.svg
        usr/share/metainfo/org.knotenjagd.knotenjagd.metainfo.xml
    )
    # The examples as the repository has them, but the script that makes them.
    mapfile -t examples < <(cd "$source/examples" && ls -- *.html *.stf)
    files+=("${examples[@]/#/usr/share/knotenjagd/examples/}")
fi
for file in "${files[@]}"; do
    [[ -f $root/$file ]] || fail "missing /$file"
done
# Nothing but what is listed, so that a stray install rule shows.
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
    comm -23 - <(printf '%s\n' "${files[@]}" | sort))
[[ -z $unexpected ]] || fail "unexpected files: $unexpected"

[[ $("$root/usr/bin/knotenjagd" --version) == "knotenjagd $version" ]] || fail "knotenjagd --version"
for example in "${examples[@]}"; do
    cmp -s "$source/examples/$example" "$root/usr/share/knotenjagd/examples/$example" ||
        fail "example $example differs"
done
if [[ $withWindow == ON ]]; then
    desktop=$root/usr/share/applications/knotenjagd.desktop
    grep -q "^Icon=knotenjagd$" "$desktop" || fail "the desktop entry names another icon"
    grep -q "^Exec=maschenwart-start$" "$desktop" || fail "the desktop entry starts no launcher"
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    "$(dirname "$0")/launcher_test.sh" "$root/usr" || fail "the packaged launcher"
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.knotenjagd.knotenjagd.metainfo.xml" ||
        fail "AppStream release is not $version"
    appstreamcli validate --no-net "$root/usr/share/metainfo/org.knotenjagd.knotenjagd.metainfo.xml" ||
        fail "appstreamcli validate"
fi
zgrep -q "Knotenjagd $version" "$root/usr/share/man/man1/knotenjagd.1.gz" || fail "manual version"
[[ $(zcat "$root/usr/share/doc/knotenjagd/changelog.gz" | head -1) == "knotenjagd ($version) "* ]] ||
    fail "the changelog's last entry is not $version"

# lintian's own verdict: no error and no warning, every tag shown.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$package"; then
    fail "lintian"
fi

((failures == 0)) && echo "package checked: ${#files[@]} files"
((failures == 0))
