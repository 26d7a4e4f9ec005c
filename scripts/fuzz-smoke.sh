#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each for a short while from the committed seeds.
# Any crash, hang, sanitizer report or broken invariant fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${KOLIBRA_FUZZ_SECONDS:-20}
targets=(wav_header_fuzz:wav wav_metadata_fuzz:wav sample_range_fuzz:range range_response_fuzz:kvr1 csv_table_fuzz:csv)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]%%:*}"

for entry in "${targets[@]}"; do
    target=${entry%%:*}
    seeds=fuzz/corpus/${entry##*:}
    work=build/fuzz/corpus/$target
    mkdir -p "$work"
    echo "fuzz-smoke: $target for ${seconds}s"
    if ! "build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build/fuzz/$target-" -print_final_stats=1 "$work" "$seeds" \
        >"build/fuzz/$target.log" 2>&1; then
        tail -n 60 "build/fuzz/$target.log"
        echo "fuzz-smoke: $target failed (log: build/fuzz/$target.log)"
        exit 1
    fi
    grep -E '^stat::number_of_executed_units|^Done' "build/fuzz/$target.log" || true
done
