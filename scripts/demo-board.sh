#!/bin/sh
# Installs what the build and a caller need, builds the door and the demo board alone in build-demo/,
# and starts the board on 127.0.0.1 (port 2323, or the one given): call it with
# `telnet 127.0.0.1 2323`. Every caller gets a fresh node under demo/run/board, and all share
# demo/run/board/PHONE.LST, first copied from the demo's sample. Ctrl-C stops the board.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" cmake g++ telnet
cmake -S "$top" -B "$top/build-demo" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$top/build-demo" -j "$(nproc 2>/dev/null || echo 2)" --target phonedoor demo-board >/dev/null
mkdir -p "$top/demo/run/board"
[ -f "$top/demo/run/board/PHONE.LST" ] || cp "$top/demo/PHONE.LST" "$top/demo/run/board/PHONE.LST"
exec "$top/build-demo/demo-board" --port "${1:-2323}" --dir "$top/demo/run/board" --door "$top/build-demo/phonedoor"
