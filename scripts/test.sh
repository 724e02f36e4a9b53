#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds, and runs every test: the whole suite on the
# optimised build, then the host tests under ASan+UBSan and under TSan, then each fuzz
# target for a minute (scripts/fuzz.sh), then the Debian packages' build and test where
# their tools are (scripts/package.sh). Once the setup has passed every stage runs, whatever
# the one before gave; the last lines are a summary, a line per stage, and the exit status
# is 1 when a stage failed.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

summary=()
failed=0

# Runs a stage, its output shown as it comes, and adds its line to the summary: passed or
# FAILED, its time and, for CTest's stages, its counts.
stage() {
  local name=$1 start=$SECONDS log
  shift
  log=$(mktemp)
  local status=passed
  if ! "$@" 2>&1 | tee "$log"; then
    status=FAILED
    failed=1
  fi
  local counts
  counts=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
  if [ -n "$counts" ]; then
    counts="$counts, $(grep -c '(Skipped)$' "$log") skipped"
  fi
  rm -f "$log"
  summary+=("$(printf '%-10s %-7s %6ss  %s' "$name" "$status" $((SECONDS - start)) "$counts")")
}

ctest_stage() {
  local preset=$1
  cmake --preset "$preset" >/dev/null &&
    cmake --build --preset "$preset" -j "$jobs" &&
    ctest --preset "$preset" -j "$jobs"
}

package_stage() {
  local tool missing=()
  for tool in dpkg-source lintian hardening-check appstreamcli xmllint mmdebstrap; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "The Debian packages' test is skipped: ${missing[*]} not installed (scripts/setup.sh)."
    return 0
  fi
  scripts/package.sh
}

stage setup scripts/setup.sh
if [ "$failed" -eq 0 ]; then
  stage format sh -c "git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror"
  for preset in default asan tsan; do
    stage "$preset" ctest_stage "$preset"
  done
  stage fuzz scripts/fuzz.sh 60
  stage packages package_stage
fi

echo
echo "Summary:"
printf '%s\n' "${summary[@]}"
exit "$failed"
