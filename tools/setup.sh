#!/usr/bin/env bash
# Sets up a Debian 12 machine for Quorvane: installs the missing packages, builds
# everything, and makes the demo bank when there is none (a bank that exists holds
# a learner's progress and is never replaced).
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=tools/install_packages.sh
source tools/install_packages.sh
install_missing_packages "${project_packages[@]}"

# QUORVANE_WARNINGS_AS_ERRORS=ON (tools/test.sh) fails the build on any warning.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${QUORVANE_WARNINGS_AS_ERRORS:+-DQUORVANE_WARNINGS_AS_ERRORS=$QUORVANE_WARNINGS_AS_ERRORS} > /dev/null
cmake --build build -j"$(nproc)"

[ -f data/tq730418.mdb ] || build/bin/bankbuilder build data/bank data/tq730418.mdb
mkdir -p build/bin/data
[ -f build/bin/data/tq730418.mdb ] || cp data/tq730418.mdb build/bin/data/tq730418.mdb
