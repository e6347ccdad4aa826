#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need, only when missing.
set -euo pipefail
pkgs=(build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev hershey-fonts-data
      libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
