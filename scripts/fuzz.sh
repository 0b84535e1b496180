#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang in build-fuzz/ and runs them side by side,
# each for the time given (seconds, or with m or h: 30, 10m, 6h; 8 seconds by default). Each starts
# from the seeds in tests/fuzz/corpus/TARGET and what earlier runs found (build-fuzz/corpus/TARGET);
# an input that breaks a target is kept in build-fuzz/findings/. Prints the runs of every target and
# fails when any of them found something.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
duration=${1:-8}
case $duration in
  *h) seconds=$((${duration%h} * 3600)) ;;
  *m) seconds=$((${duration%m} * 60)) ;;
  *s) seconds=${duration%s} ;;
  *) seconds=$duration ;;
esac
build="$top/build-fuzz"
targets=$(cd "$top/tests/fuzz" && ls ./*_fuzz.cpp | sed 's|^\./||; s|_fuzz\.cpp$||')
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER="${PHONEDOOR_FUZZ_CXX:-clang++-14}" -DBUILD_TESTING=OFF \
  -DPHONEDOOR_FUZZ=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target $(for t in $targets; do echo "fuzz_$t"; done) >/dev/null
# The targets make and remove files on every run: a memory file system keeps that cheap.
scratch=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo /tmp)/phonedoor-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/findings"
for t in $targets; do
  mkdir -p "$build/corpus/$t" "$scratch/$t"
  # The paths are absolute: a target works in a directory of its own.
  TMPDIR="$scratch/$t" "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$top/tests/fuzz/corpus/$t" \
    >"$scratch/$t.log" 2>&1 &
  echo $! >"$scratch/$t.pid"
done
failed=0
for t in $targets; do
  status=0
  wait "$(cat "$scratch/$t.pid")" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$t.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$scratch/$t.log")
  echo "fuzz_$t: ${runs:-?} runs, ${rate:-?} per second"
  if [ "$status" -ne 0 ]; then
    failed=1
    grep -E "fuzz check failed|ERROR|SUMMARY|Test unit written" "$scratch/$t.log" || tail -20 "$scratch/$t.log"
  fi
done
exit $failed
