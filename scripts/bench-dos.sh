#!/bin/sh
# PHONEDOR.COM's figures: its size on disk, its memory (PSP, image, data and stack, all it keeps of
# what DOS gives it) and how deep its stack went in one call in DOSBox that lists the demo board's
# directory and adds an entry. RUNDOOR.COM, the smallest program on the same platform, is the
# reference beside them. Needs a build (cmake --build build), dosbox and expect.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
com=$build/PHONEDOR.COM
map=$build/dos/PHONEDOR.map
[ -f "$com" ] || { echo "no $com: build first" >&2; exit 1; }
symbol() { printf '%d' "$(awk -v name="$1" '$2 == name { print $1; exit }' "$2")"; }

top_of_stack=$(symbol __stack_top "$map")
bottom_of_stack=$(symbol __stack_bottom "$map")
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir "$work/c" "$work/d"
cp "$top/demo/PHONE.LST" "$work/c/"
printf 'COM1:\r\n1\r\n9600\r\n30\r\nG\r\nSYSOP\r\n' > "$work/c/DOOR.SYS"
cp "$com" "$build/RUNDOOR.COM" "$work/d/"
: > "$work/d/KEYS"
port=$(( 20000 + $$ % 20000 ))
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[cpu]
cycles=max
[mixer]
nosound=true
[serial]
serial1=modem listenport:$port
[autoexec]
mount c "$work/c"
mount d "$work/d"
c:
d:\\RUNDOOR.COM
exit
CONF
start=$(date +%s.%N)
SDL_VIDEODRIVER=dummy dosbox -noconsole -conf "$work/dosbox.conf" >"$work/dosbox.log" 2>&1 &
dosbox=$!
# RUNDOOR says when the modem takes calls; one that comes before is hung up on at once.
for _ in $(seq 600); do [ -e "$work/d/READY" ] && break; sleep 0.05; done
expect -c "
  set timeout 60
  spawn socat -,raw,echo=0 TCP:127.0.0.1:$port,retry=200,interval=0.05
  expect \"Your choice (1-7): \"; send \"3\r\"
  expect {
    \"Continue (Y/N)? \" { send \"Y\r\"; exp_continue }
    \"(M)enu or (E)xit? \" { send \"M\r\" }
  }
  expect \"Your choice (1-7): \"; send \"1\r\"
  expect \"max): \"; send \"BENCH BOARD\r\"
  expect \"(Y/N)? \"; send \"Y\r\"
  expect \"xxxx): \"; send \"555-0000\r\"
  expect \"rate: \"; send \"2400\r\"
  expect \"hours: \"; send \"24 HOURS\r\"
  expect \"system: \"; send \"TANDNET\r\"
  expect \"correct (Y/N)? \"; send \"Y\r\"
  expect \"Your choice (1-7): \"; send \"7\r\"
  expect eof
" >"$work/caller.log" 2>&1 || true
wait $dosbox
end=$(date +%s.%N)
status=$(tr -d '\r' < "$work/d/STATUS")
low=$(echo "$status" | sed -n 's/^stack_low=//p')
[ "${low:-0}" -gt 0 ] || { echo "the call did not run: $status" >&2; exit 1; }

size=$(stat -c %s "$com")
reference=$(stat -c %s "$build/RUNDOOR.COM")
printf '%-34s %8s bytes   (goal at most 27648; RUNDOOR.COM: %s)\n' "PHONEDOR.COM on disk" "$size" "$reference"
printf '%-34s %8s bytes   (goal under 40960)\n' "memory kept (PSP to top of stack)" "$top_of_stack"
printf '%-34s %8s bytes   (of %s reserved)\n' "stack used in the call" "$((top_of_stack - low))" "$((top_of_stack - bottom_of_stack))"
printf '%-34s %8.1f s\n' "the call in DOSBox, boot to exit" "$(echo "$end - $start" | bc)"
echo "$status" | sed -n 's/^status=/door exit status: /p'
