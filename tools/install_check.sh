#!/usr/bin/env bash
# Checks that a finished build installs as a working desktop program: installs it
# into a temporary prefix, validates the desktop entry and the AppStream metainfo,
# then starts the installed program on its own X server with an empty HOME and
# checks that it copies the demo bank into the learner's data folder, shows its
# menu and writes nothing into the installed tree.
#
#   tools/install_check.sh [build-dir] [--deb]     (default build-dir: build)
#
# Builds nothing: run it after `cmake --build <build-dir>`. --deb also makes the
# Debian package there with cpack, prints its control file and runs lintian on it
# (an error fails the check; warnings are shown). SETTLE_S (default 5)
# is the wait for the menu's opening before the screenshot.
set -euo pipefail

build=build
deb=false
for arg in "$@"; do
  case "$arg" in
    --deb) deb=true ;;
    -*)
      echo "usage: $0 [build-dir] [--deb]" >&2
      exit 2
      ;;
    *) build=$arg ;;
  esac
done
settle=${SETTLE_S:-5}

tools=(cmake desktop-file-validate appstreamcli xvfb-run xdotool import identify)
$deb && tools+=(cpack dpkg-deb dpkg-shlibdeps lintian)
for tool in "${tools[@]}"; do
  command -v "$tool" > /dev/null || {
    echo "$tool is missing; tools/setup.sh installs it" >&2
    exit 1
  }
done
[[ -f $build/CMakeCache.txt && -x $build/bin/quorvane ]] || {
  echo "no finished build in $build; run cmake --build $build first" >&2
  exit 1
}
build=$(realpath "$build")

# The program needs an X server, and this check should never open a window on the
# desktop of whoever runs it: the whole check runs on a private one.
if [[ -z ${QUORVANE_CHECK_ON_XVFB:-} ]]; then
  QUORVANE_CHECK_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work=$(mktemp -d /tmp/quorvane-install.XXXXXX)
pid=""
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2> /dev/null; then
    kill "$pid"
    wait "$pid" 2> /dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" || {
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install $build did not complete" >&2
  exit 1
}

# The layout the program and the desktop expect.
share=$prefix/share
expected=(
  bin/quorvane
  share/quorvane/pic/main.qml share/quorvane/sound share/quorvane/htm share/quorvane/mxhelp.htm
  share/quorvane/data/tq730418.mdb
  share/applications/org.quorvane.Quorvane.desktop
  share/metainfo/org.quorvane.Quorvane.metainfo.xml
  share/icons/hicolor/scalable/apps/quorvane.svg
  share/man/man1/quorvane.1.gz share/doc/quorvane/copyright share/doc/quorvane/changelog.gz
)
for path in "${expected[@]}"; do
  [[ -e $prefix/$path ]] || fail "$path is not installed"
done
# The help page opens from the installed folder: every picture it shows must be there.
help_page=$prefix/share/quorvane/mxhelp.htm
if [[ -f $help_page ]]; then
  pictures=$(grep -o '<img[^>]* src="[^"]*"' "$help_page" | sed 's/.* src="\([^"]*\)"$/\1/' || true)
  [[ -n $pictures ]] || fail "the help page shows no pictures"
  for picture in $pictures; do
    [[ -f $prefix/share/quorvane/$picture ]] || fail "the help page shows $picture, which is not installed"
  done
fi
extra=$(find "$prefix/bin" -mindepth 1 ! -name quorvane)
[[ -z $extra ]] || fail "programs installed besides quorvane: $extra"

# Each PNG icon is as large as its theme folder says (width and height from IHDR).
pngs=0
for png in "$share"/icons/hicolor/*x*/apps/quorvane.png; do
  [[ -f $png ]] || continue
  pngs=$((pngs + 1))
  folder=$(basename "$(dirname "$(dirname "$png")")")
  read -r -a header < <(od -An -tu1 -j16 -N8 "$png")
  width=$(((header[0] << 24) + (header[1] << 16) + (header[2] << 8) + header[3]))
  height=$(((header[4] << 24) + (header[5] << 16) + (header[6] << 8) + header[7]))
  [[ ${width}x$height == "$folder" ]] || fail "icon $folder/apps/quorvane.png is ${width}x$height"
done
[[ $pngs -gt 0 ]] || fail "no PNG icons installed"
[[ $failures -eq 0 ]] && pass "installed layout, $pngs PNG icons and the SVG"

desktop=$share/applications/org.quorvane.Quorvane.desktop
metainfo=$share/metainfo/org.quorvane.Quorvane.metainfo.xml
if [[ -f $desktop ]]; then
  if desktop-file-validate "$desktop"; then pass "desktop-file-validate"; else fail "desktop-file-validate $desktop"; fi
fi
# The description names as many subjects as the demo bank holds (two-character
# chapter codes, the hidden row "xx" aside), in English and in Chinese.
subjects=$(python3 -c 'import json, sys; print(sum(1 for c in json.load(open(sys.argv[1]))["chapters"] if len(c["code"]) == 2 and c["code"] != "xx"))' \
  "$(dirname "$0")/../data/bank/bank.json")
words=(zero one two three four five six seven eight nine ten eleven twelve)
numerals=(零 一 二 三 四 五 六 七 八 九 十 十一 十二)
if [[ -f $metainfo ]] && grep -q "on ${words[$subjects]} subjects" "$metainfo" && grep -q "${numerals[$subjects]}个科目" "$metainfo"; then
  pass "the description names the demo bank's $subjects subjects"
else
  fail "the metainfo should name the demo bank's $subjects subjects (${words[$subjects]}, ${numerals[$subjects]}个科目)"
fi
if [[ -f $metainfo ]]; then
  if appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1; then
    pass "appstreamcli validate --no-net"
  else
    cat "$work/appstream.log" >&2
    fail "appstreamcli validate --no-net $metainfo"
  fi
fi

# A learner who has never run the program: empty HOME, the default data folders,
# a private runtime folder (the single-instance socket lives there).
program=$prefix/bin/quorvane
home=$work/home
mkdir "$home"
mkdir -m 700 "$work/run"
learner=(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME
  HOME="$home" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8)
touch "$work/before-start"
sleep 1
"${learner[@]}" "$program" > "$work/program.log" 2>&1 &
pid=$!

window=""
for _ in $(seq 60); do
  window=$(xdotool search --onlyvisible --pid "$pid" --name '^Quorvane$' 2> /dev/null | head -n1) && [[ -n $window ]] && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.5
done
if [[ -n $window ]]; then
  sleep "$settle"
  # Any other visible window of the program is a message it put up instead of the menu.
  for other in $(xdotool search --onlyvisible --pid "$pid" 2> /dev/null); do
    name=$(xdotool getwindowname "$other" 2> /dev/null || true)
    [[ $name == Quorvane ]] || fail "the program shows a window named '$name' over its menu"
  done
  import -window root "$work/screen.png"
  colours=$(identify -format %k "$work/screen.png")
  # A bare X screen or a plain message has a handful of colours; the menu's
  # gradients and glows have thousands.
  if [[ $colours -ge 1000 ]]; then
    pass "the menu shows ($colours colours on the screen)"
  else
    fail "the screen holds $colours colours; the menu did not draw"
  fi
else
  fail "no menu window appeared$(kill -0 "$pid" 2> /dev/null || echo "; the program ended")"
fi
if kill -0 "$pid" 2> /dev/null; then
  kill "$pid"
  wait "$pid" 2> /dev/null || true
fi
pid=""

bank=$home/.local/share/Quorvane/data/tq730418.mdb
if [[ -s $bank ]]; then
  pass "the demo bank was copied to ~/.local/share/Quorvane/data/"
else
  fail "no bank at ~/.local/share/Quorvane/data/tq730418.mdb after the first start"
fi
# After the first start, so a program that ignores them cannot stand in for it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
if output=$(timeout 20 "${learner[@]}" "$program" --version 2>&1) && [[ $output == *"$version"* ]]; then
  pass "--version: $output"
else
  fail "--version should print $version; it printed: $output"
fi
if timeout 20 "${learner[@]}" "$program" --help > "$work/help.txt" 2>&1 && grep -q -- --bank "$work/help.txt"; then
  pass "--help"
else
  fail "--help should exit 0 and name --bank; it printed: $(cat "$work/help.txt")"
fi

written=$(find "$prefix" -newer "$work/before-start" \( -type f -o -type d \))
[[ -z $written ]] || fail "the program wrote into the installed tree: $written"
if [[ $failures -gt 0 ]]; then
  echo "--- program output" >&2
  cat "$work/program.log" >&2
fi

if $deb; then
  echo "--- cpack -G DEB in $build"
  if (cd "$build" && cpack -G DEB > "$work/cpack.log" 2>&1); then
    package=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$work/cpack.log" | tail -n1)
    echo "$package"
    dpkg-deb -I "$package"
    # Root is how CI builds; lintian only warns about it.
    lintian --tag-display-limit 0 "$package" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.log" || true
    if grep -q '^E: ' "$work/lintian.log"; then
      fail "lintian reports errors on $package"
    else
      pass "lintian: no errors"
    fi
  else
    cat "$work/cpack.log" >&2
    fail "cpack -G DEB"
  fi
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all install checks passed"
