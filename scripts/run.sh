#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -x build/bin/Orvella3 ]; then
  exec build/bin/Orvella3 "$@"
fi
echo "Built. The application executable arrives with the application shell."
