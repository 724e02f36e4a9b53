#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# help_to_man.sh PROGRAM TEMPLATE VERSION DATE OUTPUT: writes the manual page OUTPUT
# (gzip-compressed) from TEMPLATE, with the page's synopsis, description, options and
# any further sections taken from `PROGRAM --help`, so the page says what --help says.
#
# The help text read: a "Usage: NAME ..." line, description lines up to the first
# blank line, then option lines indented and starting with "-" (the option, two or
# more spaces, its text; further indented lines continue it), and paragraphs such as
# "Exit status: ..." that become sections of their own (a paragraph without such a
# heading continues the section before it). In a section, an indented line with a gap of
# two or more spaces is an item like an option line ("  0   the sweep completed"). An
# "Options:" heading is skipped.
# TEMPLATE holds the rest of the page and the lines @SYNOPSIS@, @DESCRIPTION@,
# @OPTIONS@ and @SECTIONS@ where the parts from --help go; @VERSION@ and @DATE@ anywhere
# are replaced by VERSION and DATE.
set -euo pipefail
program=$1
template=$2
version=$3
date=$4
output=$5

help=$("$program" --help) || {
  echo "help_to_man.sh: '$program --help' failed" >&2
  exit 1
}
[ -n "$help" ] || {
  echo "help_to_man.sh: '$program --help' printed nothing" >&2
  exit 1
}

printf '%s\n' "$help" | awk -v name="${program##*/}" -v version="$version" -v date="$date" -v template="$template" '
function roff(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  return text
}
# An output line of running text; a leading "." or "'\''" would be read as a request.
function textline(text) {
  return "\\&" roff(text) "\n"
}
# "-h, --help" or "--size WxH": options in bold, their values in italics.
function term(text,    words, n, k, word, comma, line) {
  n = split(text, words, " ")
  line = ""
  for (k = 1; k <= n; ++k) {
    word = words[k]
    comma = sub(/,$/, "", word) ? "," : ""
    line = line (k > 1 ? " " : "") (word ~ /^-/ ? "\\fB" : "\\fI") roff(word) "\\fR" comma
  }
  return line
}
function fail(message) {
  print "help_to_man.sh: " name " --help: " message > "/dev/stderr"
  failed = 1
  exit 1
}
NR == 1 {
  if ($1 != "Usage:") fail("the first line is not \"Usage: ...\"")
  rest = $0
  sub(/^Usage:[ ]+[^ ]+[ ]*/, "", rest)
  part["SYNOPSIS"] = "\\fB" roff(name) "\\fR " roff(rest) "\n"
  where = "DESCRIPTION"
  next
}
/^[ \t]*$/ {
  where = ""
  next
}
where == "DESCRIPTION" {
  part["DESCRIPTION"] = part["DESCRIPTION"] textline($0)
  next
}
/^Options:$/ { next }
/^[ ]+-/ {
  line = $0
  sub(/^[ ]+/, "", line)
  text = line
  if (match(line, /[ ][ ]+/)) {
    text = substr(line, RSTART + RLENGTH)
    line = substr(line, 1, RSTART - 1)
  } else {
    text = ""
  }
  part["OPTIONS"] = part["OPTIONS"] ".TP\n" term(line) "\n" (text == "" ? "" : textline(text))
  where = "OPTIONS"
  next
}
/^[ ]/ {
  if (where == "") fail("an indented line that continues nothing: " $0)
  line = $0
  sub(/^[ ]+/, "", line)
  if (where == "SECTIONS" && match(line, /[ ][ ]+/)) {
    part[where] = part[where] ".TP\n\\fB" roff(substr(line, 1, RSTART - 1)) "\\fR\n" \
                  textline(substr(line, RSTART + RLENGTH))
  } else {
    part[where] = part[where] textline(line)
  }
  next
}
{
  if (where == "SECTIONS") {
    part["SECTIONS"] = part["SECTIONS"] textline($0)
  } else if (match($0, /^[A-Z][a-z ]*:( |$)/)) {
    heading = substr($0, 1, index($0, ":") - 1)
    text = substr($0, RLENGTH + 1)
    part["SECTIONS"] = part["SECTIONS"] ".SH " toupper(heading) "\n" \
                       (text == "" ? "" : textline(text))
  } else if (part["SECTIONS"] != "") {
    part["SECTIONS"] = part["SECTIONS"] ".PP\n" textline($0)
  } else {
    fail("a paragraph after the options without a heading (\"Heading: text\"): " $0)
  }
  where = "SECTIONS"
}
END {
  if (failed) exit 1
  if (part["OPTIONS"] == "") fail("no options found")
  while ((getline line < template) > 0) {
    if (line ~ /^@(SYNOPSIS|DESCRIPTION|OPTIONS|SECTIONS)@$/) {
      printf "%s", part[substr(line, 2, length(line) - 2)]
    } else {
      gsub(/@VERSION@/, version, line)
      gsub(/@DATE@/, date, line)
      print line
    }
  }
}
' | gzip -9n >"$output.tmp"
mv "$output.tmp" "$output"
