#!/usr/bin/env bash
# Installs every Debian package that Kolibra's build, tests and program need. On a ready machine it
# only asks dpkg and returns in a second; apt-get runs only when something is missing.
# With --slurm it also installs a one-machine Slurm (scripts/slurm-recipe.sh).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools libgl-dev
    libqt6svg6 qt6-qpa-plugins
    libfftw3-dev nlohmann-json3-dev libicu-dev libsoundtouch-dev libsoxr-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    xvfb xauth pulseaudio pulseaudio-utils fonts-opendyslexic fonts-dejavu-core sox ffmpeg
    parallel
)
if [ "${1:-}" = "--slurm" ]; then
    packages+=(slurm-wlm munge)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "bootstrap: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
