#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent: only packages that are missing are installed.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  # the start reads the font configuration beside the display connection
  libfontconfig-dev
  # the tutorial window's player module: Qt Multimedia on GStreamer, which
  # decodes Windows Media (ASF demuxer in -ugly, WMV/WMA decoders in -libav)
  qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libcurl4-openssl-dev libzip-dev
  # the self-update's SHA-256 and Ed25519 signature check; the vendor's
  # signing script (scripts/sign_update.py) uses python3-cryptography
  libsodium-dev python3-cryptography
  # sanitizers and libFuzzer
  clang libclang-rt-14-dev
  # test fixtures: PE executables, dBase tables, ZIP archives, FTP server
  gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  # the Windows build (mingw-w64 C++) and its suites under Wine
  g++-mingw-w64-x86-64-posix wine wine64
  # the Windows installer qx_update-setup.exe
  nsis
  # libcurl, libzip and bzip2 built from Debian's source packages
  # (cmake/QxThirdParty.cmake): apt-get source, dpkg-source, patch, and
  # zlib for mingw-w64
  debian-archive-keyring dpkg-dev patch libz-mingw-w64-dev
  # ... and libsodium for Windows, whose Debian source has no configure
  # script made yet
  autoconf automake libtool
  python3 python3-dbf shapelib python3-pyftpdlib zip unzip
  # end-to-end runs of the real executable
  xvfb xauth x11-utils trayer xdotool
  # ... and one of them under a window manager, which frames the window;
  # the run command and the tutorial recorder add a compositor, so that
  # the fade to the tray shows
  openbox picom
  # end-to-end runs read the windows' texts through the accessibility bus
  dbus dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0 faketime
  # HELP opens the operator's guide through xdg-open in a PDF viewer
  xdg-utils mupdf
  # the operator's guide (groff -ms through gropdf, pictures by img2pdf)
  groff poppler-utils img2pdf
  # the tutorial videos and the benchmarks
  ffmpeg fonts-dejavu-core imagemagick curl x11-xserver-utils time
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
