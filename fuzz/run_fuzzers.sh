#!/usr/bin/env bash
# Runs every fuzz target built (listed in BUILD_DIR/fuzz/targets.txt) for
# SECONDS seconds, side by side, each from its seeds in fuzz/corpus/<target>/
# plus what earlier runs found (kept under the build folder, never in the
# tree). Fails when any target crashes,
# leaks, times out or fails a check; the input that did it is kept as
# <build>/fuzz/artifacts/<target>-crash-... and named in the output.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -uo pipefail

build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < "$build/fuzz/targets.txt"
fi

work=$build/fuzz
mkdir -p "$work/found" "$work/artifacts" "$work/logs"
pids=()
for t in "${targets[@]}"; do
  if [ ! -x "$work/$t" ]; then
    echo "fuzz: $t: no such target in $work" >&2
    exit 1
  fi
  mkdir -p "$work/found/$t"
  # The presenter's target draws up to six frames of 80 x 25 cells a run:
  # inputs of at most 384 bytes keep it above a thousand runs a second.
  limits=()
  case $t in
    presenter_fuzz) limits=(-max_len=384) ;;
  esac
  # -timeout: one input taking this long is a hang; -rss_limit_mb: memory
  # that grows without end is a failure too.
  "$work/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "${limits[@]}" \
    -artifact_prefix="$work/artifacts/$t-" "$work/found/$t" "$here/corpus/$t" \
    >"$work/logs/$t.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$work/logs/$t.log
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    corpus=$(ls "$work/found/$t" | wc -l)
    printf 'fuzz: %-20s ok   %10s runs  cov %5s  ft %6s  %5s inputs found\n' "$t" "$runs" "$cov" "$ft" "$corpus"
  else
    failed=$((failed + 1))
    echo "fuzz: $t FAILED (log: $log)"
    grep -E -A1 'check failed' "$log" | head -n 4
    grep -E 'ERROR: |SUMMARY: |Test unit written' "$log" | head -n 8
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
