#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# install_test.sh CMAKE BUILD_DIR VERSION: installs the build into a temporary prefix
# and checks it from there: the programs run, the desktop entry is valid and finds its
# program and icon, and each manual page mentions every option its program's --help
# lists.
set -euo pipefail
cmake=$1
build=$2
version=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"
programs=(taluvic taluvic-cli taluvic-kernel taluvic-web)

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for program in "${programs[@]}"; do
  [ -x "bin/$program" ] || fail "bin/$program is not installed"
  if readelf -d "bin/$program" | grep -F -- "$build"; then
    fail "bin/$program looks for libraries in the build tree"
  fi
done

# --help and --version of the window need no display.
for program in taluvic taluvic-cli taluvic-web; do
  shown=$(env -u DISPLAY -u WAYLAND_DISPLAY "bin/$program" --version)
  [ "$shown" = "$program $version" ] || fail "$program --version says '$shown'"
done

if ! report=$(bin/taluvic-cli --size 64x32 --sample-seconds 0.02); then
  fail "the installed taluvic-cli could not complete a sweep"
fi
grep -q "^TotalScore" <<<"$report" || fail "the installed taluvic-cli's report has no totals"

[ -f lib/systemd/user/taluvic-web.service ] || fail "the web server's user unit is not installed"

entry=share/applications/taluvic.desktop
desktop-file-validate "$entry" || fail "$entry is not valid"
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "bin/$exec" ] || fail "$entry starts '$exec', which is not installed"
icon=$(sed -n 's/^Icon=//p' "$entry")
icons=$(find share/icons/hicolor -name "$icon.png" | sort)
[ -n "$icons" ] || fail "$entry names the icon '$icon', which is not installed"
for file in $icons; do
  size=$(basename "$(dirname "$(dirname "$file")")")
  file -b "$file" | grep -q "^PNG image data, ${size/x/ x }," || fail "$file is not a $size PNG"
done

for program in "${programs[@]}"; do
  page=share/man/man1/$program.1.gz
  if [ ! -f "$page" ]; then
    fail "$page is not installed"
    continue
  fi
  warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
  # The page as text: minus signs as hyphens, no font changes.
  text=$(gzip -dc "$page" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
  # The options of an option line: what comes before the gap to its description.
  options=$(env -u DISPLAY -u WAYLAND_DISPLAY "bin/$program" --help |
    sed -n 's/^ \+\(-[^ ]\+\( [^ ]\+\)*\).*/\1/p' | grep -o -- '--\?[A-Za-z0-9][A-Za-z0-9-]*')
  [ -n "$options" ] || fail "$program --help lists no options"
  for option in $options; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|$)" <<<"$text" ||
      fail "$page does not mention $option"
  done
done

[ "$failures" -eq 0 ]
