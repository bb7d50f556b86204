#!/usr/bin/env bash
# Installs what is missing (test servers included), builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
bash scripts/build.sh
cd "${LORVU_BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)" "$@"
