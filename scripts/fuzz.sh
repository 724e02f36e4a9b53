#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the fuzz targets (the fuzz preset: clang's libFuzzer with ASan and UBSan) and runs
# each for SECONDS (default 60) on a copy of its seed corpus: the tests' result files and
# fuzz/corpus. A crash, a leak or undefined behaviour fails the script; the input that
# shows it is left in build/fuzz/findings/. Each run's last lines give its figures
# (executions, coverage).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

work=build/fuzz/run
rm -rf "$work"
mkdir -p "$work/json" "$work/store" "$work/http" "$work/fleet_conf" "$work/conninfo" build/fuzz/findings
cp tests/results/fixtures/*.json fuzz/corpus/json/* "$work/json/"
cp fuzz/corpus/store/* "$work/store/"
cp fuzz/corpus/http/* "$work/http/"
cp fuzz/corpus/fleet_conf/* "$work/fleet_conf/"
cp fuzz/corpus/conninfo/* "$work/conninfo/"

# target corpus [libFuzzer options]
run() {
  local target=$1 corpus=$2 log="$work/$1.log"
  shift 2
  echo "Fuzzing $target for ${seconds}s"
  if ! TMPDIR="$work" "build/fuzz/fuzz/$target" "$work/$corpus" -max_total_time="$seconds" \
      -artifact_prefix=build/fuzz/findings/ -print_final_stats=1 "$@" >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "$target found a fault; its input is in build/fuzz/findings/" >&2
    return 1
  fi
  grep -E '^#[0-9]+.*(DONE|pulse)|^stat::(number_of_executed_units|peak_rss_mb)' "$log" | tail -n 3
}

run result_json_fuzzer json -dict=fuzz/json.dict
run results_store_fuzzer store
run http_request_fuzzer http -dict=fuzz/http.dict -max_len=40000
run fleet_config_fuzzer fleet_conf -dict=fuzz/fleet.dict
run conninfo_fuzzer conninfo -dict=fuzz/fleet.dict
