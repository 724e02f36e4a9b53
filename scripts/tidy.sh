#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs clang-tidy with the project's checks (.clang-tidy) over every source in src/;
# the count of warnings is kept at zero. Needs a configured default build.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/default/compile_commands.json ] || cmake --preset default >/dev/null
# GCC's instruction scheduling options (src/d3d9/CMakeLists.txt) are not clang's: clang-tidy
# reads a copy of the compilation database without them.
database=$(mktemp -d)
trap 'rm -rf "$database"' EXIT
sed 's/ -fschedule-insns//g; s/ -fsched-pressure//g' build/default/compile_commands.json \
  >"$database/compile_commands.json"
git ls-files 'src/*.cpp' | xargs clang-tidy -p "$database" --quiet 2>&1 |
  grep -E "warning:|error:" && exit 1 || echo "clang-tidy: no warnings"
