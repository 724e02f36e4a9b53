#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# build_in_clean_root.sh DSC BUILD_OPTIONS: runs inside a fresh bookworm build root
# (scripts/package.sh makes it) that holds the source package in /build. Installs the
# Build-Depends alone, so a build that needs anything else fails here, builds the binary
# packages and leaves them, their .buildinfo and .changes in /build/out.
set -eu
export DEBIAN_FRONTEND=noninteractive
cd /build
apt-get build-dep -q -y --no-install-recommends "/build/$1" >/dev/null
dpkg-source -x "$1" source >/dev/null
cd source
DEB_BUILD_OPTIONS=$2 dpkg-buildpackage -b -us -uc
mkdir /build/out
mv ../*.deb ../*.buildinfo ../*.changes /build/out
