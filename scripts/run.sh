#!/usr/bin/env bash
# Builds the optimised Kolibra and shows the bundled example recording.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/src/cli/kolibra-cli info assets/examples/bats-384k.wav
