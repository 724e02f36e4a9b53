#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# package_test.sh DIR: checks the Debian packages that scripts/package.sh built into DIR
# as a maintainer and a user meet them: lintian --pedantic shows no tag on the source or
# the binary packages (any accepted would be overridden, with its reason, in
# debian/*lintian-overrides), hardening-check passes on every program, the desktop entry and the AppStream metainfo validate, the
# fields say what each package needs (taluvic-web nothing of a display's); then the
# packages are installed with their Depends only into a throwaway bookworm root, the web
# server first alone, run there, and purged (in_throwaway_root.sh).
# Needs root, or user namespaces for mmdebstrap's unshare mode.
set -euo pipefail
dir=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
source_dir=$(realpath "$here/../..")

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
one() {
  local found
  found=$(find "$dir" -maxdepth 1 -name "$1")
  [ "$(wc -w <<<"$found")" -eq 1 ] || {
    echo "FAIL: not one $1 in $dir: $found" >&2
    exit 1
  }
  echo "$found"
}
changes=$(one 'taluvic_*.changes')
dsc=$(one 'taluvic_*.dsc')
cli=$(one 'taluvic-cli_*.deb')
window=$(one 'taluvic_*.deb')
web=$(one 'taluvic-web_*.deb')
one 'taluvic-cli-dbgsym_*.deb' >/dev/null
one 'taluvic-dbgsym_*.deb' >/dev/null
one 'taluvic-web-dbgsym_*.deb' >/dev/null

# Every accepted tag says why, in the comment above it.
for overrides in "$source_dir"/debian/*lintian-overrides; do
  [ -e "$overrides" ] || continue
  awk '/^#/ { reason = 1; next } /^$/ { reason = 0; next }
       !reason { print FILENAME ": no reason given for: " $0; bad = 1 }
       END { exit bad }' "$overrides" >&2 || fail "$overrides"
done
tags=$(lintian --pedantic --display-info "$dsc" "$changes") || true
[ -z "$tags" ] || fail "lintian:"$'\n'"$tags"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$cli" "$unpacked"
dpkg-deb -x "$window" "$unpacked"
dpkg-deb -x "$web" "$unpacked"
for program in taluvic taluvic-cli taluvic-kernel taluvic-web; do
  # No control-flow protection on Debian 12: see debian/rules.
  hardening-check --quiet --nocfprotection "$unpacked/usr/bin/$program" >&2 ||
    fail "hardening-check: $program"
  page=$unpacked/usr/share/man/man1/$program.1.gz
  gzip -dc "$page" | grep -qE '^\.TH [^ ]+ 1 "[0-9]{4}-[0-9]{2}-[0-9]{2}"' ||
    fail "$page has no date"
done
desktop-file-validate "$unpacked/usr/share/applications/taluvic.desktop" >&2 ||
  fail "the desktop entry"
# The component id is not a reverse domain name: the project has no domain of its own,
# and none is invented for it.
appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info \
  "$unpacked/usr/share/metainfo/taluvic.metainfo.xml" >&2 || fail "the AppStream metainfo"
svg=$unpacked/usr/share/icons/hicolor/scalable/apps/taluvic.svg
file -b "$svg" | grep -q "^SVG Scalable Vector Graphics image" || fail "$svg is not an SVG"

field() { dpkg-deb -f "$1" "$2"; }
# The package names in a relation field, without their versions.
names() { field "$1" "$2" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//'; }
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
cli_qt=$(names "$cli" Depends | grep '^libqt' || true)
[ "$cli_qt" = libqt6core6 ] || fail "taluvic-cli needs more of Qt than QtCore: $cli_qt"
# A headless result server: no Qt GUI, widgets or charts, and so no X.
web_gui=$(names "$web" Depends | grep -E '^libqt6(gui|widgets|charts|opengl)|^libx|^libgl' || true)
[ -z "$web_gui" ] || fail "taluvic-web needs a display's libraries: $web_gui"
field "$window" Depends | grep -qF "taluvic-cli (= $version)" ||
  fail "taluvic does not depend on this taluvic-cli: $(field "$window" Depends)"
[ "$(field "$cli" Recommends)" = "libvulkan1, mesa-vulkan-drivers | vulkan-icd" ] ||
  fail "taluvic-cli recommends $(field "$cli" Recommends)"
# The Vulkan loader is opened at run time: without it the CPU device still serves.
! names "$cli" Depends | grep -q '^libvulkan' ||
  fail "taluvic-cli depends on the Vulkan loader: $(field "$cli" Depends)"

# What a user of bookworm has; the packages come from the archive, never from this machine.
if ! mmdebstrap --variant=apt --quiet \
  --customize-hook="copy-in $cli $window $web $here/in_throwaway_root.sh /tmp" \
  --customize-hook="copy-in $source_dir/debian/tests /tmp" \
  --customize-hook='chroot "$1" sh /tmp/in_throwaway_root.sh' \
  bookworm /dev/null "$source_dir/packaging/bookworm.list"; then
  fail "installing, running or purging the packages in a bookworm root"
fi

[ "$failures" -eq 0 ] && echo "package test: passed" >&2
[ "$failures" -eq 0 ]
