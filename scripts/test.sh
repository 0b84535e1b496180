#!/bin/sh
# Installs what is missing, builds, and runs every test: once in build/, once more with the address
# and undefined-behaviour sanitizers in build-sanitize/, and the unit tests and the Linux program's
# end-to-end tests with the thread sanitizer in build-tsan/ (the presets default, sanitize and tsan,
# here with every warning an error); then every fuzz target for a few seconds (scripts/fuzz.sh, in
# build-fuzz/). One line a stage, its output in a log in the build folder. A failed stage skips only
# what needs it: the other build and the fuzz run still go, and the script ends with status 1.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. "$top/scripts/stages.sh"
"$top/scripts/install-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
failed=0
for preset in default sanitize tsan; do
  folder=build
  [ "$preset" = default ] || folder="build-$preset"
  { stage "$folder/configure.log" "configure $folder/" cmake --preset "$preset" -DPHONEDOOR_WERROR=ON &&
    stage "$folder/build.log" "build $folder/" cmake --build --preset "$preset" -j "$jobs" &&
    stage "$folder/test.log" "test $folder/" ctest --preset "$preset" -j "$jobs"; } || failed=1
done
stage build-fuzz/fuzz.log "fuzz every target for 10 seconds" "$top/scripts/fuzz.sh" 10 || failed=1
exit $failed
