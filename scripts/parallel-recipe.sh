#!/usr/bin/env bash
# Runs the README's GNU parallel recipe on a generated survey folder and checks that the merged tables
# equal those of one kolibra-cli run over the folder, for calls and for info.
# usage: parallel-recipe.sh KOLIBRA_CLI WORKDIR
set -euo pipefail
cli="$(realpath "$1")"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work"
cd "$work"
bash "$here/batch-survey.sh" survey
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
status=0
for command in calls "info --csv"; do
    name="${command%% *}"
    rm -rf parts && mkdir parts
    # shellcheck disable=SC2086 # the command's words are meant to split
    "$cli" $command survey -o "single-$name.csv" >/dev/null 2>&1
    # The recipe: one kolibra-cli per recording, one job each, as many at a time as there are cores.
    find survey -iname '*.wav' |
        parallel "$cli" $command --batch --jobs 1 {} -o "parts/{#}.csv" >/dev/null 2>&1
    "$cli" merge parts/*.csv -o "merged-$name.csv" >/dev/null
    if cmp -s "single-$name.csv" "merged-$name.csv"; then
        echo "parallel recipe, $name: the merged table equals the single run's ($(($(wc -l <"single-$name.csv") - 1)) rows)"
    else
        echo "parallel recipe, $name: the merged table differs from the single run's" >&2
        diff "single-$name.csv" "merged-$name.csv" | head -20 >&2 || true
        status=1
    fi
done
exit $status
