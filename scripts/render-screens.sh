#!/bin/sh
# Draws what a caller sees into docs/*.png with ansilove (Debian package ansilove), from the door's
# real output: the door runs on the stdio line in a scratch node with the demo's PHONE.LST, the keys
# are typed after a pause, and the screen that ends in the prompt named (from its clear on) is drawn.
# The demo's directory exported as a web page is drawn by headless Chromium (docs/export.png).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" cmake g++ ansilove chromium
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" --target phonedoor >/dev/null
node=$(mktemp -d)
trap 'rm -rf "$node"' EXIT
printf 'COM1:\r\n1\r\n9600\r\n30\r\nG\r\nDEMO CALLER\r\n' >"$node/DOOR.SYS"
cp "$top/demo/PHONE.LST" "$node/PHONE.LST"

# render NAME KEYS PROMPT: the screen that ends in PROMPT after KEYS were typed, as docs/NAME.png.
render() {
  (sleep 0.5; printf '%b' "$2"; sleep 1.5) |
    (cd "$node" && PATH= PHONEDOOR_COM1=stdio "$top/build/phonedoor") >"$node/$1.out"
  PROMPT=$3 perl -0777 -ne '$_ = substr($_, 0, index($_, $ENV{PROMPT}) + length $ENV{PROMPT}); s/.*\e\[2J\r\n//s; print' \
    "$node/$1.out" >"$node/$1.ans"
  ansilove -q -o "$top/docs/$1.png" "$node/$1.ans"
}

render menu '' 'Your choice (1-7): '
render listing '3\r' 'Continue (Y/N)? '

# The page as a browser 800 pixels wide shows its top, dated as the demo's file is.
(cd "$node" && SOURCE_DATE_EPOCH=$(git -C "$top" log -1 --format=%ct -- demo/PHONE.LST 2>/dev/null || echo 0) \
  "$top/build/phonedoor" --export html) >"$node/export.html"
"$top/scripts/headless-chromium.sh" --window-size=800,600 --hide-scrollbars --screenshot="$top/docs/export.png" \
  "file://$node/export.html" >/dev/null
