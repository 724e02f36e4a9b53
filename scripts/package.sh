#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds the Debian packages in a clean bookworm root (taluvic-cli,
# taluvic, taluvic-web, their -dbgsym packages and the source package, in build/package/)
# and checks them with tests/install/package_test.sh. Install them with apt-get, see
# README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# A copy of the tree in build/package/ keeps the packages apart from the developer's build.
out=build/package
version=$(dpkg-parsechangelog -S Version)
rm -rf "$out"
source=$out/taluvic-$version
mkdir -p "$source"
tar -c --exclude-vcs --exclude=./build --exclude=./.cache . | tar -x -C "$source"
# The source package (a native one: the packaging lives in this tree), then the binary
# packages built from it in a fresh bookworm root that has only the Build-Depends, as the
# archive's build daemons have them: a Build-Depend left out fails the build. The build
# runs on every processor unless the caller's DEB_BUILD_OPTIONS say otherwise.
(cd "$source" && dpkg-source -b .) >&2
dsc=taluvic_$version.dsc
mmdebstrap --variant=buildd --quiet \
  --customize-hook='mkdir "$1/build"' \
  --customize-hook="copy-in $out/$dsc $out/taluvic_$version.tar.xz packaging/build_in_clean_root.sh /build" \
  --customize-hook="chroot \"\$1\" sh /build/build_in_clean_root.sh $dsc '${DEB_BUILD_OPTIONS:-nocheck parallel=$(nproc)}'" \
  --customize-hook="sync-out /build/out $out" \
  bookworm /dev/null packaging/bookworm.list >&2
tests/install/package_test.sh "$out"
ls "$out"/*.deb
