#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Serves a throwaway results store with taluvic-web and saves a picture of each page, as
# headless Chromium draws it: web-sweeps.png, web-sweep.png, web-compare.png,
# web-leaderboard.png and web-trend.png in docs/screenshots/, or in the directory given.
# The store holds three short sweeps measured here on the CPU device and two result files
# of the tests' fixtures, so that every page has something to show.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target taluvic-web taluvic-cli store_fixture

out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
work=$(mktemp -d)
server=""
cleanup() {
  [ -z "$server" ] || kill "$server"
  rm -rf "$work"
}
trap cleanup EXIT

bin=build/default
store=$work/results.sqlite
for _ in 1 2 3; do
  LC_ALL=C "$bin/src/app/taluvic-cli" --adapter 74616c75-7669-632d-6370-752d64657600 \
    --size 160x120 --sample-seconds 0.02 --tests 1,2 --results-db "$store" >/dev/null
done
fixtures=tests/results/fixtures
"$bin/tests/web/store_fixture" "$store" "$fixtures/complete.json" >/dev/null
"$bin/tests/web/store_fixture" "$store" "$fixtures/complete.json" \
  "GeForce RTX 4060" "Intel(R) Core(TM) i5-13400" >/dev/null
"$bin/tests/web/store_fixture" "$store" "$fixtures/failed.json" >/dev/null

"$bin/src/app/web/taluvic-web" --listen 127.0.0.1:0 --results-db "$store" >"$work/url" &
server=$!
for _ in $(seq 100); do
  url=$(grep -o 'http://[^ ]*/' "$work/url" || true)
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || {
  echo "taluvic-web did not start" >&2
  exit 1
}

# The trend of the sweeps measured here: their adapter and host, as the list has them.
query=$(python3 -c '
import json, sys, urllib.parse, urllib.request
sweep = json.load(urllib.request.urlopen(sys.argv[1] + "api/sweeps?size=160x120"))["sweeps"][0]
print(urllib.parse.urlencode({"host": sweep["host"], "adapter": sweep["adapter"], "size": "160x120"}))
' "$url")

sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)  # Chromium's sandbox refuses root
shoot() {
  chromium --headless=new "${sandbox[@]}" --disable-gpu --hide-scrollbars \
    --window-size=1280,900 --virtual-time-budget=5000 \
    --screenshot="$out/web-$1.png" "$url$2" 2>/dev/null
}
shoot sweeps ""
shoot sweep "sweep?id=3"
shoot compare "compare?baseline=1&current=3"
shoot leaderboard "leaderboard"
shoot trend "trend?$query"
echo "screenshots in $out"
