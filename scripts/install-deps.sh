#!/usr/bin/env bash
# Installs the Debian packages Quendle needs to build, run and test, when they
# are missing. Uses sudo when not run as root.
#   install-deps.sh        what building and running need
#   install-deps.sh test   that and what only the tests use
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev fonts-ipafont-gothic libcurl4-openssl-dev libssl-dev python3
  xvfb openbox xdotool x11-utils imagemagick iproute2
  desktop-file-utils appstream dpkg-dev weston xwayland qt6-wayland
)
# A real input method with a Japanese engine, a private session bus and the
# clipboard tool the desktop tests drive them with, and the formatter the
# format check runs. Only the tests get them: make run leaves the user's
# input method as it is.
test_packages=(fcitx5 fcitx5-anthy fcitx5-frontend-qt6 dbus-daemon dbus-bin xclip clang-format)
[ "${1:-}" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
