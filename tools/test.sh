#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
QUORVANE_WARNINGS_AS_ERRORS=ON bash tools/setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
