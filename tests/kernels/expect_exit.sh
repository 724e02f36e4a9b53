#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# expect_exit.sh STATUS TEXT COMMAND...: passes when COMMAND exits with STATUS and its
# output contains TEXT.
expected=$1
text=$2
shift 2
output=$("$@" 2>&1)
status=$?
printf '%s\nexit status %s\n' "$output" "$status"
[ "$status" -eq "$expected" ] && printf '%s\n' "$output" | grep -qF -- "$text"
