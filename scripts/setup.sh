#!/usr/bin/env bash
# Installs what Corvane needs on Debian 12 (only the packages that are
# missing), builds it, and then starts it ("run") or runs every test ("test").
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-run}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libsoxr-dev
          libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libpulse-dev qt6-wayland)
if [[ $mode == test || $mode == bench ]]; then
    packages+=(xvfb xauth xdotool x11-utils imagemagick pulseaudio pulseaudio-utils
               sox libsox-fmt-pulse ffmpeg openbox desktop-file-utils clang dbus-daemon
               pipewire wireplumber pipewire-pulse sndfile-programs python3-pyatspi
               at-spi2-core weston qt6-gtk-platformtheme qt6ct time python3)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The benchmark (bench/run_all.sh) builds in release mode, in a directory
# of its own, and writes its figures to build-release/bench-results.txt.
if [[ $mode == bench ]]; then
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build-release
    exec bash bench/run_all.sh build-release
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

case $mode in
    run)
        if [[ ! -x build/corvane ]]; then
            echo "Corvane's desktop program was not built (it needs Qt 6)." >&2
            exit 1
        fi
        if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
            echo "Corvane is built as build/corvane; it opens a window, so start it from a desktop session." >&2
            exit 1
        fi
        # With the demo voice the build made, as a file manager opens one;
        # `build/corvane` alone starts empty.
        exec build/corvane build/demo.voc
        ;;
    test)
        # The sanitizer builds and the short fuzz runs first, so the last
        # line is still the main suite's summary; either failing fails.
        robustness=0
        if [[ -z ${CORVANE_SKIP_ROBUSTNESS:-} ]]; then
            bash scripts/robustness_tests.sh || robustness=1
        fi
        suite=0
        ctest --test-dir build --output-on-failure -j "$(nproc)" || suite=1
        exit $((suite | robustness))
        ;;
    *)
        echo "usage: $0 [run|test|bench]" >&2
        exit 2
        ;;
esac
