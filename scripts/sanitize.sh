#!/usr/bin/env bash
# Builds the GoogleTest binaries with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "sanitize", in build-sanitize/) and runs
# them through ctest. Leaks inside system libraries are suppressed in
# tests/sanitizer/lsan.supp; nothing of ours is.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
scripts/setup.sh
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize --parallel "${ORVELLA_JOBS:-$(nproc)}"
ctest --preset sanitize
