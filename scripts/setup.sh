#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages the build, the benchmark, the packages, their test, the
# fuzz targets (clang and its libFuzzer runtime) and the other tests need.
# Safe to run again: only what is missing is installed.
set -euo pipefail

# Each group: what it is for, then its packages; the setup names the groups it installs.
# qt6-charts-dev needs libqt6opengl6-dev for its CMake package but does not depend on it.
# postgresql-15: the fleet's tests and
# bench start a server of their own (and run it as the postgres user the package makes,
# when they run as root). chromium carries SwiftShader and the Vulkan mock driver the
# device tests run on, besides the browser of the web page's tests.
groups=(
  "the build: build-essential cmake ninja-build pkg-config clang-format"
  "the kernels and the Vulkan device: glslc libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers"
  "the window and the results store: qt6-base-dev qt6-charts-dev libqt6opengl6-dev libsqlite3-dev libgl-dev fonts-dejavu-core"
  "the tests and benches: libgtest-dev libgmock-dev libbenchmark-dev"
  "the packages and their check: dpkg-dev file desktop-file-utils groff-base qt6-svg-dev debhelper lintian devscripts appstream libxml2-utils mmdebstrap"
  "the CPU device and its ceiling bench: libhwy-dev libtbb-dev"
  "the fuzz targets: clang-14 libclang-rt-14-dev"
  "the fleet: libpq-dev postgresql-15"
  "the window's tests and screenshots: xvfb xauth"
  "the web page's tests and two more Vulkan implementations: chromium chromium-driver python3"
)

missing=()
for group in "${groups[@]}"; do
  needed=()
  for p in ${group#*: }; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      needed+=("$p")
    fi
  done
  if [ ${#needed[@]} -ne 0 ]; then
    echo "For ${group%%: *}: ${needed[*]}" >&2
    missing+=("${needed[@]}")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing the packages named above (${#missing[@]})" >&2
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
# On a machine that runs systemd, the package starts a database cluster of its own.
if [[ " ${missing[*]} " == *" postgresql-15 "* ]] && command -v pg_lsclusters >/dev/null &&
    pg_lsclusters --no-header 2>/dev/null | grep -q online; then
  echo "PostgreSQL's package started its own cluster (15 main); the tests start servers of" \
    "their own and do not use it: 'sudo pg_ctlcluster 15 main stop' stops it." >&2
fi
