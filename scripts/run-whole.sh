#!/usr/bin/env bash
# Runs every GoogleTest binary of a build once as one whole process, its
# tests in a shuffled order, several binaries at a time, each under a time
# limit; then prints one line per binary and fails when any failed or hung.
# ctest runs each test in a process of its own, so only this run finds tests
# that leave something behind for the next one.
#
#   scripts/run-whole.sh [build folder] [seed]
# The seed defaults to a fresh one, printed so that a failure can be rerun
# with the same order (0 lets GoogleTest pick one from the clock).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seed="${2:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}"
jobs="${ORVELLA_JOBS:-$(nproc)}"
limit="${ORVELLA_WHOLE_TIMEOUT:-600}"

binaries=()
for b in "$build"/tests/test_*; do
  [[ -f "$b" && -x "$b" ]] && binaries+=("$b")
done
if (( ${#binaries[@]} == 0 )); then
  echo "run-whole: no test binaries in $build/tests" >&2
  exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
echo "== each test binary as one shuffled process (seed $seed, $jobs at a time, ${limit}s each)"

run_one() {
  local binary=$1 log=$2 start status
  start=$(date +%s)
  status=0
  QT_QPA_PLATFORM=offscreen timeout --kill-after=10 "$limit" "$binary" --gtest_shuffle \
    --gtest_random_seed="$seed" --gtest_brief=1 >"$log" 2>&1 || status=$?
  echo "$status $(( $(date +%s) - start ))" >"$log.status"
}
export -f run_one
export seed limit

# The largest binaries first, so that the slowest do not start last.
printf '%s\n' "${binaries[@]}" | xargs -I{} stat -c '%s {}' {} | sort -rn | cut -d' ' -f2- |
  xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2/$(basename "$1").log"' _ {} "$logs"

failed=0
for b in "${binaries[@]}"; do
  name=$(basename "$b")
  read -r status seconds <"$logs/$name.log.status"
  if (( status == 0 )); then
    printf '  ok      %-22s %4ss\n' "$name" "$seconds"
  else
    failed=$((failed + 1))
    what="failed"
    (( status == 124 || status == 137 )) && what="HUNG (killed after ${limit}s)"
    printf '  FAILED  %-22s %4ss  %s, exit %s\n' "$name" "$seconds" "$what" "$status"
  fi
done
for b in "${binaries[@]}"; do
  name=$(basename "$b")
  read -r status _ <"$logs/$name.log.status"
  (( status == 0 )) && continue
  echo "== $name (seed $seed): rerun with $b --gtest_shuffle --gtest_random_seed=$seed"
  grep -E -A7 'Failure$|^\[  FAILED  \]' "$logs/$name.log" | grep -v 'This plugin does not support' | head -80 || true
  echo "-- last lines:"
  tail -n 15 "$logs/$name.log"
done
echo "== whole-process run: $(( ${#binaries[@]} - failed )) of ${#binaries[@]} binaries passed (seed $seed)"
(( failed == 0 )) || echo "== the same orders again: ORVELLA_WHOLE_SEED=$seed scripts/test.sh, or scripts/run-whole.sh $build $seed"
(( failed == 0 ))
