#!/usr/bin/env bash
# Installs the Debian packages Quillmarsh needs to build, run and test.
# Non-interactive and idempotent: it prints nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-translations-l10n
    libqscintilla2-qt6-dev
    firebird-dev libfbclient2 firebird3.0-server firebird3.0-utils
    libssl-dev libxlsxwriter-dev
    xvfb xauth xdg-utils shared-mime-info
    clang libfuzzer-14-dev libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
