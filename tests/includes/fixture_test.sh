#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# fixture_test.sh CHECKER FIXTURE: passes when the include checker fails on the fixture's
# tree with exactly the lines of its expected.txt.
output=$(python3 "$1" "$2/rules.txt" "$2/compile_commands.json" "$2")
status=$?
printf '%s\nexit status %s\n' "$output" "$status"
[ "$status" -eq 1 ] && [ "$output" = "$(cat "$2/expected.txt")" ]
