#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Lorvu Mail need.
# Only what is missing is installed, so a second run costs a few milliseconds.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-tools-dev libgl-dev qt6-translations-l10n
  libssl-dev libgmime-3.0-dev libcurl4-openssl-dev libcanberra-dev libsecret-1-dev
  libxcb1-dev libxcb-xfixes0-dev
  sound-theme-freedesktop
  dpkg-dev
)
if [[ "${1:-}" == "--test" ]]; then
  PACKAGES+=(libglib2.0-dev dovecot-imapd xvfb xdotool imagemagick openssl python3 clang libclang-rt-14-dev)
  # The package checks and real tray hosts for the tray tests: an XEmbed tray (trayer) and a
  # StatusNotifierItem host (Xfce's panel with its status tray) on a private session bus.
  PACKAGES+=(desktop-file-utils appstream lintian openbox trayer x11-utils)
  PACKAGES+=(xfce4-panel dbus-daemon libglib2.0-bin)
  # The keyring of the secret-store tests (a private session bus and its own keyring daemon).
  PACKAGES+=(gnome-keyring libsecret-tools curl)
  # A headless Wayland session with XWayland, and Qt's Wayland platform.
  PACKAGES+=(weston xwayland qt6-wayland)
  # The formatter check, and the hardening check of the package's binaries.
  PACKAGES+=(clang-format devscripts)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
