#!/usr/bin/env bash
# Installs what is missing, builds Lorvu Mail and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${LORVU_BUILD_DIR:-build}/bin/lorvu-mail"
