#!/bin/sh
# Installs what the build needs, builds the door alone in build-demo/, and starts a local call (port 0,
# ANSI on) on the demo directory: the sysop at the keyboard sees the menu at once. The demo files are
# copied to demo/run, so the samples stay as they are. One line a stage of the build, its output in a
# log in build-demo/.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/stages.sh"
"$top/scripts/install-deps.sh" cmake g++
stage "$top/build-demo/configure.log" "configure build-demo/" cmake -S "$top" -B "$top/build-demo" -DBUILD_TESTING=OFF
stage "$top/build-demo/build.log" "build the door" \
  cmake --build "$top/build-demo" -j "$(nproc 2>/dev/null || echo 2)" --target phonedoor
mkdir -p "$top/demo/run"
cp "$top/demo/DOOR.SYS" "$top/demo/run/DOOR.SYS"
[ -f "$top/demo/run/PHONE.LST" ] || cp "$top/demo/PHONE.LST" "$top/demo/run/PHONE.LST"
cd "$top/demo/run"
exec "$top/build-demo/phonedoor"
