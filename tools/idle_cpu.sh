#!/usr/bin/env bash
# What the main menu costs while the learner does nothing: the program's CPU share of
# one core over a few seconds and its resident memory, first at the bare menu, then
# with the About screen open over it.
#
#   tools/idle_cpu.sh [path/to/quorvane]     (default build/bin/quorvane)
#
# Runs from a copy of the program's folder under /tmp, so the bank it uses is not
# touched, and under xvfb-run when there is no DISPLAY. SETTLE_S (default 5) is the
# wait for the entrance animation, SAMPLE_S (default 10) the measuring time.
set -euo pipefail

if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

program=$(realpath "${1:-build/bin/quorvane}")
settle=${SETTLE_S:-5}
sample=${SAMPLE_S:-10}
bindir=$(dirname "$program")
[[ -x $program && -f $bindir/data/tq730418.mdb ]] || {
  echo "no program with its bank at $program" >&2
  exit 1
}

work=$(mktemp -d /tmp/quorvane-idle.XXXXXX)
pid=""
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The program, its assets and a copy of the bank; not the test programs beside it.
mkdir "$work/bin"
cp "$program" "$work/bin/"
for entry in "$bindir"/*; do
  if [[ -d $entry || ! -x $entry ]]; then cp -r "$entry" "$work/bin/"; fi
done

# The single-instance socket is named after HOME: a private HOME keeps this run from
# raising (and being refused by) a copy somebody else has open.
if pgrep -u "$(id -u)" -x quorvane > /dev/null; then
  export HOME=$work/home XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

cd "$work/bin"
LANG=C.UTF-8 ./"$(basename "$program")" > "$work/log" 2>&1 &
pid=$!

ticks_per_s=$(getconf CLK_TCK)
# utime + stime of every thread, in clock ticks; the name field may hold spaces.
cpu_ticks() {
  local stat
  stat=$(< "/proc/$pid/stat")
  stat=${stat##*) }
  awk '{ print $12 + $13 }' <<< "$stat"
}
rss_mib() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

# Prints "<label> CPU: X.X % of one core, RSS: Y.Y MiB" for the next $sample seconds.
measure() {
  local before after
  before=$(cpu_ticks)
  sleep "$sample"
  kill -0 "$pid" 2>/dev/null || { echo "the program ended early" >&2; cat "$work/log" >&2; exit 1; }
  after=$(cpu_ticks)
  awk -v d=$((after - before)) -v hz="$ticks_per_s" -v s="$sample" -v label="$1" -v rss="$(rss_mib)" \
    'BEGIN { printf "%s CPU: %.1f %% of one core, RSS: %s MiB\n", label, 100 * d / hz / s, rss }'
}

window=""
for _ in $(seq 60); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Quorvane$' 2>/dev/null | head -n1) && [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its menu" >&2; cat "$work/log" >&2; exit 1; }
  sleep 0.5
done
[[ -n $window ]] || { echo "no menu window appeared" >&2; exit 1; }
sleep "$settle"
measure "menu idle"

# The About button sits at (871, 580) of the 1024×768 stage, which is centred in the
# window and scaled to fit it.
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r x y < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v ox="$X" -v oy="$Y" 'BEGIN {
  s = w / 1024 < h / 768 ? w / 1024 : h / 768
  printf "%d %d\n", ox + w / 2 + (871 - 512) * s, oy + h / 2 + (580 - 384) * s }')
xdotool mousemove "$x" "$y" click 1
if ! timeout 10 xdotool search --sync --onlyvisible --pid "$pid" --name '^关于$' > /dev/null; then
  echo "the About screen did not open" >&2
  exit 1
fi
sleep 2
measure "screen open"
