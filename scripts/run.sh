#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark in the terminal on the
# default adapter. Arguments are passed to taluvic-cli (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target taluvic-cli
exec build/default/src/app/taluvic-cli "$@"
