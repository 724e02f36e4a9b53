#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds, and runs the benchmark in the terminal on the
# default adapter. Arguments are passed to taluvic-cli (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
# Only the report goes to standard output: `scripts/run.sh > report.txt` holds it alone.
cmake --preset default >&2
cmake --build --preset default --target taluvic-cli >&2
exec build/default/src/app/taluvic-cli "$@"
