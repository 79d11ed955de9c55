#!/usr/bin/env bash
# Installs the Debian packages that make run, make bench, make package and
# make test need, when they are missing, on any Debian 12 from a minimal one
# up (git and make come first, to get and drive the sources). Uses sudo when
# not run as root.
#   install-deps.sh        what building, running, measuring and packaging need
#   install-deps.sh test   that and what only the tests use
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  qt6-base-dev fonts-ipafont-gothic libfontconfig-dev libxcb1-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev openssl python3
  # The X connection's own events: the keys held for the input method, the
  # pointer's device position.
  libxcb-xinput-dev
  xvfb openbox xdotool x11-utils imagemagick iproute2
  # The sources of the Shift-JIS locale GNU grep runs under in make bench.
  locales
  desktop-file-utils appstream weston xwayland qt6-wayland
  # CPack's Debian generator: dpkg-shlibdeps, and file to tell executables.
  dpkg-dev file
)
# Real input methods with Japanese engines (fcitx5 and IBus, each with
# Mozc), a private session bus and the tools the desktop tests drive them
# with (gdbus talks to IBus's own bus); lintian and mmdebstrap for the
# package check, with uidmap for the user namespace an ordinary user makes
# its root in; the formatter the format check runs; the other Japanese
# faces the texts' places are tried in; the accessibility bus, the Python
# client the screen-reader test reads it with, and Orca. Only the tests get
# them: make run leaves the user's input method as it is.
test_packages=(fcitx5 fcitx5-mozc fcitx5-frontend-qt6 ibus ibus-mozc libglib2.0-bin
               dbus-daemon dbus-bin xclip lintian mmdebstrap uidmap
               clang-format fonts-noto-cjk fonts-vlgothic fonts-takao-gothic
               at-spi2-core python3-gi gir1.2-atspi-2.0 orca)
[ "${1:-}" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    cat >&2 <<EOF
install-deps.sh: these Debian packages are missing, and installing them needs
root, but you are not root and there is no sudo. Ask someone with root to run

  apt-get update && apt-get install --no-install-recommends ${missing[*]}

(or, as root, $0${1:+ $1}), then run your make command again.
EOF
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
