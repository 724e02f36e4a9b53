#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds, and runs every test: the whole suite on the
# optimised build, then the host tests under ASan+UBSan and under TSan, then each fuzz
# target for a minute (scripts/fuzz.sh), then the Debian packages' build and test where
# their tools are (scripts/package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

for preset in default asan tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

scripts/fuzz.sh 60

if command -v dpkg-buildpackage lintian hardening-check appstreamcli mmdebstrap >/dev/null; then
  scripts/package.sh
else
  echo "The Debian packages' test is skipped: its tools are not installed (scripts/setup.sh)."
fi
