#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest: the
# GoogleTest binaries; then each binary once as one shuffled process
# (scripts/run-whole.sh); then, side by side, the same binaries built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target
# briefly on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler caches keyed on paths inside the checkout, so clones share them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
scripts/build.sh
status=0
ctest --preset default || status=$?
# Beside ctest's one process per test: each binary once as a whole, its
# tests shuffled, so that no test depends on or spoils another's state. Each
# run takes a fresh order, so that runs over time try many; run-whole prints
# its seed, and ORVELLA_WHOLE_SEED=N replays the order of a red run.
scripts/run-whole.sh build "${ORVELLA_WHOLE_SEED:-}" || status=$((status ? status : $?))

# The two builds share the machine: half its processors each.
jobs=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
fuzzlog=$(mktemp)
trap 'rm -f "$fuzzlog"' EXIT
(
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz --parallel "$jobs"
  ctest --preset fuzz
) >"$fuzzlog" 2>&1 &
fuzz=$!

ORVELLA_JOBS=$jobs scripts/sanitize.sh || status=$((status ? status : $?))
wait "$fuzz" || status=$((status ? status : $?))
echo "== fuzz targets"
cat "$fuzzlog"
exit "$status"
