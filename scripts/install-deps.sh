#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev libunistring-dev
    libboost-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev graphviz
    clang-14 libclang-rt-14-dev clang-format clang-tidy
    xvfb xauth fonts-dejavu-core
    qt6-translations-l10n
    groff-base bash-completion appstream dpkg-dev file python3-networkx
    lintian desktop-file-utils
    libgumbo-dev
    libgraphviz-dev qt6-svg-dev
    dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
