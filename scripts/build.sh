#!/usr/bin/env bash
# Installs what is missing and builds everything (optimised, with debug info).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --parallel "$(nproc)"
