#!/usr/bin/env bash
# Runs `kolibra --screenshot` without a display on the example and on a file that cannot be read: each run
# must end by itself, successfully, within a deadline, and leave a PNG picture.
set -euo pipefail
program=$1
example=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program's settings go to a scratch home, never to the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
printf 'RIFF but not a WAV file' >"$work/broken.wav"

for input in "$example" "$work/broken.wav"; do
    picture="$work/$(basename "$input").png"
    status=0
    timeout 120 "$program" --screenshot "$picture" "$input" || status=$?
    if [ "$status" -eq 124 ]; then
        echo "FAIL: picture mode on $input did not end within 120 s"
        exit 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "FAIL: picture mode on $input ended with status $status"
        exit 1
    fi
    if [ "$(head -c 8 "$picture" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
        echo "FAIL: picture mode on $input wrote no PNG picture"
        exit 1
    fi
    echo "ok: $input gave $(stat -c %s "$picture") bytes of PNG"
done
