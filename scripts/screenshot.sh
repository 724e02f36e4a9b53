#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs the window on a virtual X server (Xvfb), measures two short sweeps on small frames
# and saves pictures of its views in docs/screenshots/, or in the directory given:
# report.png, chart.png (rates with their intervals), phases.png (where each run's time
# went) and history.png (the second sweep compared with the first, drawn). The window's
# settings and results store are throwaway copies, so the user's own choices and history
# stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target taluvic

out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" xvfb-run -a -s "-screen 0 1366x768x24" \
  build/default/src/app/taluvic --size 160x120 --sample-seconds 0.05 --screenshots "$out"
echo "screenshots in $out"
