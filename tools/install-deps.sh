#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Lintrova
# need, skipping those already installed. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  xvfb xauth fonts-dejavu-core
  clang-14 libfuzzer-14-dev libclang-rt-14-dev
  # the layout check (.clang-format)
  clang-format-14
  python3
  # the USB device manager component and its test bed
  libudev-dev umockdev libumockdev-dev
  # manual pages, desktop integration checks and the Debian package
  scdoc man-db desktop-file-utils appstream shared-mime-info dpkg-dev fakeroot
  # the package test: lintian, the window's check under Xvfb (xwininfo)
  lintian x11-utils
  # the completion test loads bash-completion's helpers
  bash-completion
  # tools/demo.sh's screenshot without a display (import)
  imagemagick
  # the modem-line test watches the port's system calls; the saved page is
  # drawn by a real browser
  strace chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then as_root=(sudo); else
    echo "install-deps: run as root (or install sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
fi
echo "install-deps: installing ${missing[*]}"
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
