#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# package_test.sh DIR: checks the Debian packages that scripts/package.sh built into DIR
# as a maintainer and a user meet them: lintian --pedantic shows no tag on the source or
# the binary packages (any accepted would be overridden, with its reason, in
# debian/*lintian-overrides), hardening-check passes on every program, the desktop entry
# and the AppStream metainfo validate, the fields say what each package needs (taluvic-web
# nothing of a display's); then the packages are installed with their Depends only into a
# throwaway bookworm root, the web server first alone, run there, their debian/tests run
# by autopkgtest, and purged (in_throwaway_root.sh).
# Needs root, or user namespaces for mmdebstrap's unshare mode.
set -euo pipefail
dir=$(realpath "$1")
here=$(realpath "$(dirname "$0")")
source_dir=$(realpath "$here/../..")
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)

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
# The one rule the metainfo breaks: its component id is not a reverse domain name. The
# project has no public home yet, and an id is for good (software centres key a program's
# reviews and updates by it), so none is made from an address the project does not hold;
# the id becomes the reverse name of its home when it has one, with the old id in
# <replaces>.
metainfo=$unpacked/usr/share/metainfo/taluvic.metainfo.xml
appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info \
  "$metainfo" >&2 || fail "the AppStream metainfo"
# A program it names that the window's package lacks would be offered to run and be missing.
window_files=$(dpkg-deb -c "$window")
for binary in $(xmllint --xpath '//provides/binary/text()' "$metainfo"); do
  grep -q " \./usr/bin/$binary$" <<<"$window_files" ||
    fail "the AppStream metainfo names $binary, which $window does not ship"
done
# A release for each version of debian/changelog, newest first, on its day.
releases=$(xmllint --xpath '//releases/release/@version | //releases/release/@date' "$metainfo" |
  sed 's/^ *[a-z]*="\(.*\)"$/\1/' | paste -d ' ' - -)
changelog_releases=$(paste -d ' ' \
  <(dpkg-parsechangelog -l "$source_dir/debian/changelog" --all -S Version) \
  <(dpkg-parsechangelog -l "$source_dir/debian/changelog" --all -S Timestamp |
    xargs -I{} date -u -d @{} +%F))
[ "$releases" = "$changelog_releases" ] ||
  fail "the AppStream releases ($releases) are not the changelog's ($changelog_releases)"
# The screenshots: the project has no public home yet, so no URL of them answers today. Each
# names its file of docs/screenshots/ at this version's tag on the forge of the
# maintainers' address, a URL that keeps showing this release once the repository is
# published there; the archive's metadata generator drops a screenshot it cannot fetch,
# and nothing else. Each must name a picture the tree holds.
for url in $(xmllint --xpath '//screenshot/image/text()' "$metainfo"); do
  [[ $url == */raw/$version/docs/screenshots/* ]] && [ -f "$source_dir/docs/screenshots/${url##*/}" ] ||
    fail "the AppStream screenshot $url is not one of docs/screenshots/ at $version"
done
svg=$unpacked/usr/share/icons/hicolor/scalable/apps/taluvic.svg
file -b "$svg" | grep -q "^SVG Scalable Vector Graphics image" || fail "$svg is not an SVG"

field() { dpkg-deb -f "$1" "$2"; }
# The package names in a relation field, without their versions.
names() { field "$1" "$2" | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//'; }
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
  --customize-hook='mkdir "$1/tmp/source"' \
  --customize-hook="copy-in $source_dir/debian /tmp/source" \
  --customize-hook='chroot "$1" sh /tmp/in_throwaway_root.sh' \
  bookworm /dev/null "$source_dir/packaging/bookworm.list"; then
  fail "installing, running or purging the packages in a bookworm root"
fi

[ "$failures" -eq 0 ] && echo "package test: passed" >&2
[ "$failures" -eq 0 ]
