#!/usr/bin/env bash
# Builds the small UDR module the comparer's fixtures declare routines from (tests/fixtures/udr) and
# installs it as libqm_udr.so into the plugins/udr folder of the installed Firebird, where both the
# server and the embedded engine look for external routines. Idempotent: it rebuilds only when the
# source changed and installs only when the installed copy differs, printing nothing otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

source_file=tests/fixtures/udr/qm_udr.cpp
built=build/udr/libqm_udr.so
engine=$(find /usr/lib -name libudr_engine.so -path '*firebird*' -print -quit 2>/dev/null || true)
if [[ -z "$engine" ]]; then
    echo "The Firebird UDR engine (libudr_engine.so) is not installed" >&2
    exit 1
fi
dest=$(dirname "$engine")/udr/libqm_udr.so

if [[ ! -f $built || $source_file -nt $built ]]; then
    mkdir -p "$(dirname "$built")"
    c++ -std=c++17 -O2 -fPIC -shared -Wall -Wextra -o "$built.tmp" "$source_file"
    mv "$built.tmp" "$built"
fi
cmp -s "$built" "$dest" 2>/dev/null && exit 0
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
"${sudo[@]}" install -D -m 0644 "$built" "$dest"
