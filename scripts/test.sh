#!/usr/bin/env bash
# Builds Kolibra with sanitizers and runs every test (the GNU parallel recipe among them), the Slurm
# recipe, the tests of threaded code again under ThreadSanitizer, then a short fuzzing smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
ctest --preset dev
# The README's Slurm job-array recipe on a one-machine Slurm that the script starts and stops (~20 s).
bash scripts/slurm-recipe.sh build/dev/src/cli/kolibra-cli
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan
if [ -x scripts/fuzz-smoke.sh ]; then
    bash scripts/fuzz-smoke.sh
fi
