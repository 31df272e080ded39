#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang and runs each for a bounded time
# (QM_FUZZ_SECONDS, default 30). A crash, leak, time-out or out-of-memory fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${QM_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz --parallel "$(nproc)" >/dev/null
shopt -s nullglob
for target in build/fuzz/fuzz_*; do
    [[ -x $target && -f $target ]] || continue
    name=$(basename "$target")
    corpus=build/fuzz/corpus/$name
    mkdir -p "$corpus"
    seeds=()
    [[ -d fuzz/seeds/$name ]] && seeds=(fuzz/seeds/"$name")
    echo "fuzzing $name for ${seeds:+seeded }${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
        -print_final_stats=0 "$corpus" "${seeds[@]}" 2>build/fuzz/$name.log ||
        { tail -n 60 build/fuzz/$name.log; echo "$name failed" >&2; exit 1; }
done
