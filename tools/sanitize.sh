#!/usr/bin/env bash
# Runs the project under the sanitizers, with clang:
#   asan  builds build-asan with AddressSanitizer and UndefinedBehaviorSanitizer and
#         runs the whole test suite there;
#   fuzz  builds the libFuzzer targets of fuzz/ in build-fuzz and runs each for a
#         bounded time on a copy of its seed corpus.
# Usage: tools/sanitize.sh [asan|fuzz]   (both when no phase is named)
# Fails when a test fails or a fuzz target finds a crash, a hang or a broken check;
# a fuzz target's crashing input is kept in build-fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

phase=${1:-all}
case "$phase" in
  all | asan | fuzz) ;;
  *)
    echo "usage: $0 [asan|fuzz]" >&2
    exit 2
    ;;
esac

fuzz_seconds=${FUZZ_SECONDS:-30}
jobs=$(nproc)

# clang 14 is Debian 12's; its sanitizer and libFuzzer runtimes are in libclang-rt-14-dev,
# llvm-14 brings the symbolizer for readable stacks.
# shellcheck source=tools/install_packages.sh
source tools/install_packages.sh
install_missing_packages clang libclang-rt-14-dev llvm-14 "${project_packages[@]}"

export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer)}
sanitize_flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
# Debug keeps Qt's own assertions in its inline code; -O1 keeps the suite fast enough.
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ "$@" >/dev/null
}

run_asan() {
  configure build-asan -DCMAKE_CXX_FLAGS="$sanitize_flags"
  cmake --build build-asan -j"$jobs"

  # The tests read the demo bank beside the program, as tools/setup.sh lays it.
  [ -f data/tq730418.mdb ] || QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    build-asan/bin/bankbuilder build data/bank data/tq730418.mdb
  mkdir -p build-asan/bin/data
  cp data/tq730418.mdb build-asan/bin/data/tq730418.mdb

  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:report_error_type=1 \
    QT_QPA_PLATFORM=offscreen \
    ctest --test-dir build-asan --output-on-failure -j"$jobs"
}

run_fuzz() {
  # The parsers live in the store, the toolkit and the paper catalogue; the windows
  # are left out of this build to keep it short.
  configure build-fuzz -DQUORVANE_FUZZ=ON -DCMAKE_CXX_FLAGS="$sanitize_flags -fsanitize=fuzzer-no-link" \
    -DQUORVANE_SKIP_DIRS="practice;regulations;shell;study;upgrade"
  cmake --build build-fuzz -j"$jobs" --target fuzzers

  local failed=()
  local target
  for corpus in fuzz/corpus/*/; do
    target=$(basename "$corpus")
    local work artifacts log
    # In memory when there is room for it: fuzz_bank_source writes a bank for every input.
    work=$(mktemp -d -p "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
    artifacts=build-fuzz/artifacts/$target
    log=build-fuzz/logs/$target.log
    mkdir -p "$artifacts" build-fuzz/logs
    cp -r "$corpus" "$work/corpus"
    local dict=()
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    echo "== $target: ${fuzz_seconds}s"
    if TMPDIR=$work ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "build-fuzz/bin/$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" "$work/corpus" >"$log" 2>&1; then
      grep -E "^(stat::number_of_executed_units|stat::new_units_added)" "$log" || true
    else
      failed+=("$target")
      tail -n 60 "$log"
      echo "== $target FAILED; input kept in $artifacts, log in $log"
    fi
    rm -rf "$work"
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "Fuzz targets that failed: ${failed[*]}" >&2
    return 1
  fi
}

# Both phases run even when the first fails, so one run reports everything.
case "$phase" in
  all) phases=(asan fuzz) ;;
  *) phases=("$phase") ;;
esac
status=0
for name in "${phases[@]}"; do
  start=$SECONDS
  set +e
  (
    set -e
    "run_$name"
  )
  rc=$?
  set -e
  echo "== phase $name took $((SECONDS - start)) s$([ "$rc" -eq 0 ] || echo ", FAILED")"
  [ "$rc" -eq 0 ] || status=1
done
exit "$status"
