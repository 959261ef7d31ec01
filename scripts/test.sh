#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest:
# the GoogleTest binaries, then each fuzz target briefly on its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler caches keyed on paths inside the checkout, so clones share them.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
scripts/build.sh
ctest --preset default
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$(nproc)"
ctest --preset fuzz
