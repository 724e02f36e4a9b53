#!/usr/bin/env bash
# Installs what is missing, builds, and writes the Debian package
# build/default/taluvic_<version>_<arch>.deb (install it with apt-get, see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
cd build/default
cpack -G DEB
