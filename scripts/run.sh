#!/usr/bin/env bash
# Installs what is missing, builds and starts the application; the
# arguments are files to open.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/bin/Orvella3 "$@"
