#!/usr/bin/env bash
# package_test.sh CPACK BUILD_DIR VERSION: builds the Debian package into a temporary
# folder and checks what it holds, its version and what it depends on.
set -euo pipefail
cpack=$1
build=$2
version=$3

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! (cd "$build" && "$cpack" -G DEB -B "$out" >"$out/cpack.log" 2>&1); then
  cat "$out/cpack.log"
  exit 1
fi
deb=$(find "$out" -maxdepth 1 -name 'taluvic_*.deb')
[ -n "$deb" ] || { echo "FAIL: cpack wrote no taluvic_*.deb" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in usr/bin/taluvic usr/bin/taluvic-cli usr/bin/taluvic-kernel \
  usr/share/applications/taluvic.desktop usr/share/icons/hicolor/48x48/apps/taluvic.png \
  usr/share/man/man1/taluvic.1.gz usr/share/man/man1/taluvic-cli.1.gz \
  usr/share/man/man1/taluvic-kernel.1.gz; do
  grep -qxF "./$file" <<<"$contents" || fail "the package does not hold /$file"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = taluvic ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# The package names in Depends, without their versions.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//')
for package in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6; do
  grep -qxF "$package" <<<"$depends" || fail "Depends does not name $package: $(field Depends)"
done
# The Vulkan loader is opened at run time: the CPU device runs without it.
grep -qxF libvulkan1 <<<"$depends" && fail "Depends names libvulkan1: $(field Depends)"
for package in libvulkan1 mesa-vulkan-drivers; do
  grep -qw "$package" <<<"$(field Recommends)" || fail "Recommends: $(field Recommends)"
done

[ "$failures" -eq 0 ]
