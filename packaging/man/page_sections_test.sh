#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# page_sections_test.sh PAGE...: passes when each manual page has the sections a user
# works from, in the usual order, and its SEE ALSO names every other page given.
set -uo pipefail
sections=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for page in "$@"; do
  source=$(gzip -dc "$page")
  headings=$(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' <<<"$source")
  # The headings this check knows, in the page's order, must be the list above.
  known=$(grep -Fx -f <(printf '%s\n' "${sections[@]}") <<<"$headings")
  [ "$known" = "$(printf '%s\n' "${sections[@]}")" ] ||
    fail "$page: sections $(tr '\n' ',' <<<"$headings"), not $(printf '%s,' "${sections[@]}")"
  see_also=$(sed -n '/^\.SH SEE ALSO$/,/^\.SH/p' <<<"$source" | sed 's/\\-/-/g')
  for other in "$@"; do
    name=$(basename "$other" .1.gz)
    [ "$other" = "$page" ] && continue
    grep -qE "^\.BR $name \(1\)" <<<"$see_also" || fail "$page: SEE ALSO leaves out $name(1)"
  done
done
[ "$failures" -eq 0 ]
