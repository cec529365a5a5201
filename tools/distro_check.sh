#!/usr/bin/env bash
# A developer's check that the project stands up on a Debian release as a new user
# finds it: makes a minbase root of that release with debootstrap (from the mirror
# this machine's apt uses), clones the repository's current commit into it, runs the
# README's test command there, then the install check with the Debian package built
# there, installs that package with apt and starts nothing else. Prints a report.
# Not part of CI: it takes about half an hour per release on two cores.
#
#   sudo tools/distro_check.sh bookworm|trixie [root-dir]
#
# The root (default /var/tmp/quorvane-<release>) is made anew each time; its report
# is <root-dir>.report.
set -euo pipefail

release=${1:-}
case "$release" in
  bookworm | trixie) ;;
  *)
    echo "usage: $0 bookworm|trixie [root-dir]" >&2
    exit 2
    ;;
esac
root=${2:-/var/tmp/quorvane-$release}
[[ $(id -u) -eq 0 ]] || {
  echo "debootstrap and chroot need root: run it with sudo" >&2
  exit 1
}
for tool in debootstrap git; do
  command -v "$tool" > /dev/null || {
    echo "$tool is missing (apt-get install $tool)" >&2
    exit 1
  }
done
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse --short HEAD)

# The Debian archive this machine's apt reads (deb822 or one-line sources).
mirror=$(sed -n 's/^URIs: *\(\S*\/debian\)\/\?$/\1/p' /etc/apt/sources.list.d/*.sources 2> /dev/null | head -n1)
[[ -n $mirror ]] || mirror=$(sed -n 's/^deb \(\[[^]]*\] \)\?\(\S*\/debian\)\/\? .*/\2/p' /etc/apt/sources.list 2> /dev/null | head -n1)
mirror=${mirror:-http://deb.debian.org/debian}

report=$root.report
mounted=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  local m
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    m=${mounted[i]}
    umount -l "$m" 2> /dev/null || true
  done
}
trap cleanup EXIT
mount_into_root() { # source target [options]
  mkdir -p "$2"
  mount "${@:3}" "$1" "$2"
  mounted+=("$2")
}
in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 /bin/bash -c "$1"; }
seconds_since() { echo $(($(date +%s) - $1)); }

if [[ -e $root ]]; then
  umount -R "$root"/{proc,sys,dev,src} 2> /dev/null || true
  rm -rf --one-file-system "$root"
fi
: > "$report"
say() { echo "$*" | tee -a "$report"; }
say "distro check of $commit on Debian $release (mirror $mirror), $(date -u '+%Y-%m-%d %H:%M UTC')"

start=$(date +%s)
debootstrap --variant=minbase "$release" "$root" "$mirror" > "$root.debootstrap.log" 2>&1 || {
  say "debootstrap failed: see $root.debootstrap.log"
  exit 1
}
say "minbase root: $(seconds_since "$start") s"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount_into_root proc "$root/proc" -t proc
mount_into_root sysfs "$root/sys" -t sysfs
mount_into_root /dev "$root/dev" --bind
mount_into_root /dev/pts "$root/dev/pts" --bind
mount_into_root "$repo" "$root/src" --bind -o ro

# What a new user has before the README: git to clone with.
in_root "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq git ca-certificates" \
  > "$root.git.log" 2>&1
in_root "git config --global --add safe.directory '*' && git clone -q /src /root/quorvane && git -C /root/quorvane checkout -q $commit"

step() { # name command
  local began status=0
  began=$(date +%s)
  in_root "cd /root/quorvane && $2" > "$root.$1.log" 2>&1 || status=$?
  say "$1: $([[ $status -eq 0 ]] && echo passed || echo "FAILED ($status)") in $(seconds_since "$began") s (log $root.$1.log)"
  return $status
}

failed=0
step test "bash tools/test.sh" || failed=1
grep -E "tests passed|tests failed" "$root.test.log" | tail -n1 | tee -a "$report" || true
grep -E "^\s*[0-9]+ - " "$root.test.log" | head -n 20 | tee -a "$report" || true
step install-check "bash tools/install_check.sh build --deb" || failed=1
grep -E "^ (Package|Version|Depends):" "$root.install-check.log" | tee -a "$report" || true
step install-package "apt-get install -y -qq ./build/quorvane_*.deb && dpkg -s quorvane | grep -E '^(Status|Version)' && \
  ! ldd /usr/bin/quorvane | grep 'not found'" || failed=1
in_root "printf 'sqlcipher %s, Qt %s\n' \"\$(dpkg-query -W -f='\${Version}' libsqlcipher-dev)\" \
  \"\$(dpkg-query -W -f='\${Version}' qt6-base-dev)\"" | tee -a "$report"
say "total: $(seconds_since "$start") s; $([[ $failed -eq 0 ]] && echo 'all passed' || echo 'SOMETHING FAILED')"
exit $failed
