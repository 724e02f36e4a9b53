#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Serves a throwaway results store with taluvic-web and saves a picture of what each page
# shows, as headless Chromium draws it, in docs/screenshots/ or in the directory given:
# web-sweeps.png (the list), web-leaderboard.png, web-sweep-charts.png (a sweep's rates with
# their intervals), web-phases.png (where each run's frame time goes), web-comparison.png
# (a sweep 50% slower than its baseline, drawn run by run) and web-trend.png. The store
# holds four short sweeps measured here on the CPU device, the last under
# TALUVIC_SLOWDOWN=50, and three result files of the tests' fixtures.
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
measure() {
  LC_ALL=C "$bin/src/app/taluvic-cli" --adapter 74616c75-7669-632d-6370-752d64657600 \
    --size 160x120 --sample-seconds 0.05 --tests 1,2 --results-db "$store" >/dev/null
}
for _ in 1 2 3; do
  measure
done
TALUVIC_SLOWDOWN=50 measure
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

# Each picture is of the page's element that shows it (the whole window for a page), through
# the browser test's own WebDriver session.
python3 - "$url" "$out" <<'EOF'
import base64, json, os, subprocess, sys, urllib.parse, urllib.request
sys.path.insert(0, 'tests/web')
from end_to_end import TWebDriver, free_port, request, wait_for

url, out = sys.argv[1:3]
sweep = json.load(urllib.request.urlopen(url + 'api/sweeps?size=160x120'))['sweeps'][0]
trend = urllib.parse.urlencode({'host': sweep['host'], 'adapter': sweep['adapter'],
                                'size': '160x120'})
port = free_port()
driver = subprocess.Popen(['chromedriver', '--port=%d' % port], stdout=subprocess.DEVNULL)
try:
    wait_for(lambda: request('http://127.0.0.1:%d/status' % port)[0] == 200, 'chromedriver')
    browser = TWebDriver(port)
    browser.command('POST', '/window/rect', {'width': 1280, 'height': 900})
    shots = [('sweeps', '', None), ('leaderboard', 'leaderboard', None),
             ('sweep-charts', 'sweep?id=1', '#charts'), ('phases', 'sweep?id=1', '#phases figure'),
             ('comparison', 'compare?baseline=3&current=4', '#charts figure'),
             ('trend', 'trend?' + trend, None)]
    for name, page, selector in shots:
        browser.open(url + page)
        wait_for(lambda: browser.run('return document.documentElement.dataset.charts;'), page)
        if selector:
            found = browser.command('POST', '/element', {'using': 'css selector', 'value': selector})
            picture = browser.command('GET', '/element/%s/screenshot' % next(iter(found.values())))
        else:
            picture = browser.command('GET', '/screenshot')
        with open(os.path.join(out, 'web-%s.png' % name), 'wb') as f:
            f.write(base64.b64decode(picture))
    browser.quit()
finally:
    driver.terminate()
    driver.wait()
EOF
echo "screenshots in $out"
