#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds the Debian packages with dpkg-buildpackage (taluvic-cli,
# taluvic, taluvic-web, their -dbgsym packages and the source package, in build/package/)
# and checks them with tests/install/package_test.sh. Install them with apt-get, see
# README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# dpkg-buildpackage writes the packages beside the source folder: a copy of the tree in
# build/package/ keeps them there, and the package build apart from the developer's.
out=build/package
source=$out/taluvic-$(dpkg-parsechangelog -S Version)
rm -rf "$out"
mkdir -p "$source"
tar -c --exclude-vcs --exclude=./build --exclude=./.cache . | tar -x -C "$source"
# The source package too (a native one: the packaging lives in this tree), for lintian.
(cd "$source" && dpkg-source -b . && dpkg-buildpackage -b -us -uc) >&2
tests/install/package_test.sh "$out"
ls "$out"/*.deb
