#!/usr/bin/env bash
# Builds the optimised Kolibra and starts it with the bundled example recording open. Without a display
# it draws the main window under Xvfb (or Qt's offscreen platform) into a screenshot instead, renders the
# example's spectrogram with kolibra-cli, and prints where both pictures are.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kolibra kolibra-cli

program=build/release/src/app/kolibra
example=assets/examples/bats-384k.wav

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program" "$example"
fi

echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): writing pictures instead of opening the window."
out="$PWD/build/release/pictures"
mkdir -p "$out"
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
screenshot="$out/kolibra-main-window.png"
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1440x900x24" "$program" --screenshot "$screenshot" "$example"
else
    QT_QPA_PLATFORM=offscreen "$program" --screenshot "$screenshot" "$example"
fi
spectrogram="$out/bats-384k-spectrogram.png"
build/release/src/cli/kolibra-cli spectrogram "$example" -o "$spectrogram" --width 1600 --height 600
rm -rf "$runtime"
echo "Main window: $screenshot"
echo "Spectrogram: $spectrogram"
