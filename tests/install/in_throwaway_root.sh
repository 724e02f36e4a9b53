#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Runs inside a fresh bookworm root that holds the packages in /tmp and their source's
# debian/ in /tmp/source (package_test.sh puts them there): installs the web server alone
# with what it depends on, then all three with what they depend on and nothing they only
# recommend, runs them, purges them and fails if they leave anything in /usr; then installs
# them again and runs their own tests under autopkgtest.
set -eu
cd /tmp
export DEBIAN_FRONTEND=noninteractive
cli=$(echo taluvic-cli_*.deb)
window=$(echo taluvic_*.deb)
web=$(echo taluvic-web_*.deb)
apt-get update -q >/dev/null
# The web server first, alone, as on a headless machine: nothing of a display's comes with it.
apt-get satisfy -q -y --no-install-recommends "$(dpkg-deb -f "$web" Depends)" >/dev/null
dpkg -i "$web" >/dev/null
for library in libqt6gui6 libqt6widgets6 libx11-6; do
  ! dpkg-query -W -f '${Status}' "$library" 2>/dev/null | grep -q 'install ok installed' || {
    echo "FAIL: taluvic-web brought $library" >&2
    exit 1
  }
done
taluvic-web --version >/dev/null
# Its user unit is each user's to enable: enabled at install, it would start for every user
# who logs in.
[ ! -e /etc/systemd/user/default.target.wants/taluvic-web.service ] || {
  echo "FAIL: installing taluvic-web enabled taluvic-web.service for every user" >&2
  exit 1
}
dpkg --purge taluvic-web >/dev/null
# Then all three, with their Depends; taluvic's own on taluvic-cli left out: it is
# installed beside it.
depends="$(dpkg-deb -f "$cli" Depends), $(dpkg-deb -f "$window" Depends | sed 's/taluvic-cli ([^)]*), //'), $(dpkg-deb -f "$web" Depends)"
apt-get satisfy -q -y --no-install-recommends "$depends" >/dev/null
find /usr | sort >usr-before
dpkg -i "$cli" "$window" "$web" >/dev/null
# No GPU and no Vulkan driver here: the CPU device is the only adapter, and the default.
adapters=$(taluvic-cli --list-adapters)
echo "$adapters" | sed 's/^/taluvic-cli --list-adapters: /' >&2
echo "$adapters" | grep -q '^0 .*(processor, .*\[default\]$' || {
  echo "FAIL: the CPU device is not the default adapter" >&2
  exit 1
}
shown=$(env -u DISPLAY -u WAYLAND_DISPLAY taluvic --version)
[ "$shown" = "taluvic $(dpkg-query -W -f '${Version}' taluvic)" ] || {
  echo "FAIL: taluvic --version says '$shown'" >&2
  exit 1
}

shown=$(taluvic-web --version)
[ "$shown" = "taluvic-web $(dpkg-query -W -f '${Version}' taluvic-web)" ] || {
  echo "FAIL: taluvic-web --version says '$shown'" >&2
  exit 1
}

dpkg --purge taluvic taluvic-web taluvic-cli >/dev/null
find /usr | sort >usr-after
left=$(comm -13 usr-before usr-after)
[ -z "$left" ] || {
  echo "FAIL: the purged packages left in /usr:" >&2
  echo "$left" >&2
  exit 1
}

# The packages' own tests (debian/tests) on the packages installed again: autopkgtest's
# null runner takes this root for its testbed, as a root runner would on the archive's.
# What it installs for itself comes after the purge's check. The tests run on these
# packages, never on binaries it would build from the source.
apt-get install -q -y --no-install-recommends autopkgtest >/dev/null
dpkg -i "$cli" "$window" "$web" >/dev/null
autopkgtest --no-built-binaries --output-dir /tmp/autopkgtest /tmp/source/ -- null >&2 || {
  echo "FAIL: autopkgtest: $(cat /tmp/autopkgtest/summary 2>/dev/null)" >&2
  exit 1
}
