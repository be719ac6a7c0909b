#!/usr/bin/env bash
# Builds the Debian package of a finished build with CPack, unpacks it into a scratch root and
# checks what a desktop and a shell need: the programs, manual pages, completion, desktop entry,
# icon and AppStream metadata, and the package's computed dependencies.
#   deb_test.sh BUILD_DIR WITH_WINDOW(ON|OFF)
set -euo pipefail
build=$(realpath "$1")
withWindow=$2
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
[[ $depends == *libc6* && $depends == *libstdc++6* && $depends == *libgumbo1* ]] || fail "computed Depends: $depends"
if [[ $withWindow == ON ]]; then
    [[ $depends == *libqt6widgets6* && $depends == *qt6-qpa-plugins* ]] || fail "Depends: $depends"
fi

root=$scratch/root
dpkg -x "$package" "$root"
files=(
    usr/bin/knotenjagd
    usr/share/man/man1/knotenjagd.1
    usr/share/bash-completion/completions/knotenjagd
)
if [[ $withWindow == ON ]]; then
    files+=(
        usr/bin/maschenwart
        usr/share/man/man1/maschenwart.1
        usr/share/applications/knotenjagd.desktop
        usr/share/icons/hicolor/scalable/apps/knotenjagd.svg
        usr/share/metainfo/org.knotenjagd.knotenjagd.metainfo.xml
    )
fi
for file in "${files[@]}"; do
    [[ -f $root/$file ]] || fail "missing /$file"
done
# Nothing but what is listed, so that a stray install rule shows.
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort |
    comm -23 - <(printf '%s\n' "${files[@]}" | sort))
[[ -z $unexpected ]] || fail "unexpected files: $unexpected"

[[ $("$root/usr/bin/knotenjagd" --version) == "knotenjagd $version" ]] || fail "knotenjagd --version"
if [[ $withWindow == ON ]]; then
    grep -q "^Icon=knotenjagd$" "$root/usr/share/applications/knotenjagd.desktop" ||
        fail "the desktop entry names another icon"
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.knotenjagd.knotenjagd.metainfo.xml" ||
        fail "AppStream release is not $version"
    appstreamcli validate --no-net "$root/usr/share/metainfo/org.knotenjagd.knotenjagd.metainfo.xml" ||
        fail "appstreamcli validate"
fi
grep -q "Knotenjagd $version" "$root/usr/share/man/man1/knotenjagd.1" || fail "manual version"

((failures == 0)) && echo "package checked: ${#files[@]} files"
((failures == 0))
