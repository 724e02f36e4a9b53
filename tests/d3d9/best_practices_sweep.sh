#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# A short sweep of taluvic-cli on one Vulkan implementation with the validation layer's
# best-practices checks on (vendor-specific ones too): fails on any message but those
# best_practices_accepted.txt lists with a reason, and when the sweep fails.
# Usage: best_practices_sweep.sh MANIFEST ACCEPTED_LIST TALUVIC_CLI [OPTION...]
manifest=$1 accepted=$2 cli=$3
shift 3
if [ ! -e "$manifest" ]; then
  echo "Skipped: no Vulkan implementation here: its manifest $manifest is missing" \
    "(scripts/setup.sh installs every one the tests use)"
  exit 77
fi
messages=$(mktemp)
ids=$(mktemp)
trap 'rm -f "$messages" "$ids"' EXIT
VK_ICD_FILENAMES=$manifest TALUVIC_VALIDATION=1 \
  VK_LAYER_ENABLES=VK_VALIDATION_FEATURE_ENABLE_BEST_PRACTICES_EXT:VALIDATION_CHECK_ENABLE_VENDOR_SPECIFIC_ALL \
  "$cli" "$@" 2>"$messages" >/dev/null
status=$?
# The ids of the entries that give a reason, as the messages name them: "[ id ]".
awk '!/^#/ && NF >= 2 { print "[ " $1 " ]" }' "$accepted" >"$ids"
other=$(grep '^Vulkan validation: ' "$messages" | grep -v -F -f "$ids")
if [ -n "$other" ]; then
  echo "$other" | sort | uniq -c | sort -rn
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$messages"
  echo "taluvic-cli ended with status $status"
  exit 1
fi
echo "no message outside the accepted list"
