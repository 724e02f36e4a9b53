#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs the window on a virtual X server (Xvfb), measures a short sweep on small frames
# and saves a picture of each tab: report.png, chart.png and history.png in
# docs/screenshots/, or in the directory given. The window's settings and results store
# are throwaway copies, so the user's own choices and history stay as they are.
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
