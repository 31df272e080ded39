#!/usr/bin/env bash
# Builds Quillmarsh (Release) and starts it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --parallel "$(nproc)" --target quillmarsh quillmarsh-cli
exec build/release/quillmarsh "$@"
