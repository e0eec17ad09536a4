#!/usr/bin/env bash
# Installs the Debian packages the build, the window and the tests need, if any is missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libpng-dev libsdl2-dev libcairo2-dev poppler-utils
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev clang-format clang-tidy xvfb xauth tmux python3
          lintian appstream desktop-file-utils xdotool x11-apps pulseaudio pulseaudio-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
