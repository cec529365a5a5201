#!/usr/bin/env bash
# Makes the README's pictures, docs/screenshots/{menu,practice,exam_review,charts}.png,
# and the help page's, help/pic/help_*.png (the build lays them in the program's pic/):
# the shots program opens the real screens on a 1024×768 Xvfb screen and works them
# as a learner would, on a copy of the build's program folder with a fresh demo bank,
# so no bank of the build (nor a learner's progress in it) is touched or shown.
#
#   tools/screenshots.sh [build-dir]     (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
bindir=$build/bin
out=docs/screenshots
help=help/pic

command -v xvfb-run > /dev/null || {
  echo "xvfb-run is missing: apt-get install xvfb xauth" >&2
  exit 1
}
cmake --build "$build" --target shots bankbuilder assets

work=$(mktemp -d /tmp/quorvane-shots.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A private HOME keeps Qt's caches and settings of this run out of the user's.
mkdir -p "$work/home" && mkdir -m 700 "$work/run"
export HOME=$work/home XDG_RUNTIME_DIR=$work/run LANG=C.UTF-8 LC_ALL=C.UTF-8

# The assets beside the program, not the programs; then the demo bank from its source.
mkdir -p "$work/bin"
for entry in "$bindir"/*; do
  if [[ -d $entry || ! -x $entry ]]; then cp -r "$entry" "$work/bin/"; fi
done
mkdir -p "$work/bin/data"
rm -f "$work/bin/data/tq730418.mdb"
"$bindir/bankbuilder" build data/bank "$work/bin/data/tq730418.mdb" > /dev/null

mkdir -p "$out" "$help"
xvfb-run -a -s "-screen 0 1024x768x24" "$bindir/shots" "$work/bin" "$out" "$help"

if command -v optipng > /dev/null; then
  optipng -quiet -o2 "$out"/{menu,practice,exam_review,charts}.png "$help"/help_*.png
fi
