#!/usr/bin/env bash
# Writes a small survey folder for the batch recipes' checks: 24 half-second pieces of the example bat
# recording in nested folders (one night per folder, some names in capitals), with sox.
# usage: batch-survey.sh DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
rm -rf "$dir"
for site in 1 2 3; do
    for night in 1 2; do
        mkdir -p "$dir/site$site/night$night"
        for piece in 0 1 2 3; do
            start=$(((site * 8 + night * 4 + piece) % 5))
            name="rec$piece.wav"
            if [ "$piece" = 3 ]; then name="REC$piece.WAV"; fi
            sox "$root/assets/examples/bats-384k.wav" "$dir/site$site/night$night/$name" trim "0.$start" 0.5
        done
    done
done
