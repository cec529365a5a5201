#!/usr/bin/env bash
# Sets everything up, then starts Quorvane on the demo bank.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec build/bin/quorvane "$@"
