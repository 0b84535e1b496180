#!/usr/bin/env bash
# Measures the door's speed, each figure beside a reference run on the same machine in the same run
# (grep, minimal C programs doing the same work, in bench/), and prints one table. The door is driven
# as a caller drives it: a Release build on one end of a socket pair, answers typed at its prompts.
#
#   scripts/bench.sh                  directory files of 10,000, 100,000 and 1,000,000 entries
#   scripts/bench.sh --quick          10,000 entries only, one run of each: keeps the command working
#   scripts/bench.sh --build-dir DIR  build there instead of build-bench/
#
# It fails only when something it runs breaks (the build, the door, a reference), never on a figure.
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-bench
quick=0
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --build-dir) build=$2; shift ;;
    *) echo "usage: scripts/bench.sh [--quick] [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done
if [ $quick -eq 1 ]; then
  sizes="10000"; runs=1; idle_seconds=2; starts=20; jobs=2
else
  sizes="10000 100000 1000000"; runs=5; idle_seconds=20; starts=200; jobs=8
fi
largest=${sizes##* }
traced=$( [ $quick -eq 1 ] && echo 10000 || echo 100000 )

mkdir -p "$build"
if ! { cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
  cmake --build "$build" -j "$jobs"; } >"$build/bench-build.log" 2>&1; then
  cat "$build/bench-build.log" >&2
  exit 1
fi
door=$build/phonedoor
tools=$build/bench-tools
mkdir -p "$tools"
c++ -std=c++20 -O2 -Wall -Wextra -o "$tools/drive" "$top/bench/drive.cpp"
drive=$tools/drive
for reference in listing-reference delete-reference page-floor; do
  cc -O2 -Wall -Wextra -pthread -o "$tools/$reference" "$top/bench/$reference.c"
done
work=$(mktemp -d /tmp/phonedoor-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
strace=$(command -v strace || true)

export LC_ALL=C
menu='Your choice (1-7): '
no_match=XYZZY        # found in no entry
one_percent=QUILLNET  # the board type of every hundredth entry
few_code=808          # the area code of five entries in every file
few_type=HERMIT       # their board type
doomed='DELETE ME BOARD'

# --- the directory files -----------------------------------------------------------------------

# data/N/PHONE.LST holds N entries; 10 entries is the baseline every door figure is measured against.
for n in 10 $sizes; do
  mkdir -p "$work/data/$n"
  awk -v n="$n" -f "$top/bench/make-directory.awk" >"$work/data/$n/PHONE.LST"
done
directory() { echo "$work/data/$1/PHONE.LST"; }
entries() { sed ':a; s/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/; ta' <<<"$1"; }

# A fresh node directory with the drop file of a remote call at 9600 with ANSI; with a size, a copy
# of that directory file beside it, for the operations that change it.
new_node() {
  local node
  node=$(mktemp -d "$work/node-XXXXXX")
  printf 'COM1:\r\n1\r\n9600\r\n30\r\nG\r\nNODE 1\r\n' >"$node/DOOR.SYS"
  [ $# -eq 0 ] || cp "$(directory "$1")" "$node/PHONE.LST"
  echo "$node"
}

# --- small sums --------------------------------------------------------------------------------

field() { tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p"; }
mark() { field marks "$2" | cut -d, -f"$1"; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f×", a / b; else print "-" }'; }
row() { printf '| %s | %s | %s | %s |\n' "$@" >>"$work/table"; }

# The door's part of a call: from the Enter that ends the caller's answer to the last byte of the
# reply (marks 1 to 2), less the same call on a baseline file (10 entries unless told), which holds
# the fixed 50-ms polls of the prompts and the screens around the work. CPU is the door's user and
# system time, less the same.
medians() {  # KIND SIZE -> "wall cpu rss pages received", medians of the runs (pages, received: the last)
  local kind=$1 size=$2 walls="" cpus="" rss="" pages="" received="" result
  for _ in $(seq "$runs"); do
    result=$($kind "$size")
    walls="$walls $(calc %.3f "$(mark 2 "$result") - $(mark 1 "$result")")"
    cpus="$cpus $(field cpu_ms "$result")"
    rss="$rss $(field rss_kb "$result")"
    pages=$(field pages "$result")
    received=$(field received "$result")
  done
  echo "$(median <<<"$walls") $(median <<<"$cpus") $(median <<<"$rss") $pages $received"
}

# page_bytes: what the caller received beyond the baseline, a page at a time.
net() {  # KIND SIZE [BASELINE-SIZE] -> "wall_ms cpu_ms rss_kb pages baseline_rss_kb page_bytes"
  local with without figures
  figures=$(medians "$1" "$2")
  read -r -a with <<<"$figures"
  figures=$(medians "$1" "${3:-10}")
  read -r -a without <<<"$figures"
  echo "$(calc %.1f "${with[0]} - ${without[0]}") $(calc %.1f "${with[1]} - ${without[1]}") ${with[2]} ${with[3]} ${without[2]}" \
    "$(calc %d "(${with[4]} - ${without[4]}) / (${with[3]} > 0 ? ${with[3]} : 1)")"
}

# With fresh set, a copy of that file is put at $copy before each run, for a reference that changes it.
reference() {  # COMMAND... -> "wall_ms cpu_ms", medians
  local walls="" cpus="" result
  for _ in $(seq "$runs"); do
    [ -z "${fresh:-}" ] || cp "$fresh" "$copy"
    result=$("$drive" time -- "$@")
    walls="$walls $(field wall_ms "$result")"
    cpus="$cpus $(field cpu_ms "$result")"
  done
  echo "$(median <<<"$walls") $(median <<<"$cpus")"
}

# --- the calls -----------------------------------------------------------------------------------

# A listing: the menu choice, the answer to its question, "Y" at every page, "E" at the end. The door
# finds the file on its PATH, as a board's shared directory is found.
listing() {  # CHOICE QUESTION TEXT [WRAPPER...] ; SIZE in $size
  local choice=$1 question=$2 text=$3; shift 3
  "$drive" call -C "$(new_node)" -E "PATH=$work/data/$size" "wait:$menu" "type:$choice" "wait:$question" \
    "send:$text" "wait:$text" mark "type:" pages mark "wait:(M)enu or (E)xit? " "type:E" -- "$@" "$door"
}
search() { listing 6 "Search string: " "$@"; }  # TEXT [WRAPPER...] ; SIZE in $size
search_none() { size=$1 search "$no_match"; }
search_some() { size=$1 search "$one_percent"; }
by_area_few() { size=$1 listing 4 "Which area code (Local = '*')? " "$few_code"; }
by_type_few() { size=$1 listing 5 "Which board system? " "$few_type"; }
by_type_some() { size=$1 listing 5 "Which board system? " "$one_percent"; }

# A delete of the one entry of that name. Size 0 is a node with no directory file, where the delete
# does nothing: its baseline, so that the door's figure keeps the file work and the fsync that the
# reference pays too.
delete_one() {
  local node result
  if [ "$1" -eq 0 ]; then node=$(new_node); else node=$(new_node "$1"); fi
  result=$("$drive" call -C "$node" -E PATH= "wait:$menu" "type:2" "wait:What is the name? " "send:$doomed" \
    "wait:$doomed" mark "type:" "wait:$menu" mark "type:7" -- "$door")
  if [ "$1" -gt 0 ] && [ "$(grep -c '' "$node/PHONE.LST")" -ne $(($1 - 1)) ]; then
    echo "bench: the delete left the wrong lines" >&2
    exit 1
  fi
  rm -rf "$node"
  echo "$result"
}

# An add: the door opens the directory file after choice 1 and writes at the confirmation, so its
# part is the two answers' replies (marks 1-2 and 3-4), summed into marks 1-2 of the result.
add_one() {  # SIZE [WRAPPER...]
  local size=$1 node result; shift
  node=$(new_node "$size")
  result=$("$drive" call -C "$node" -E PATH= "wait:$menu" "send:1" "wait:1" mark "type:" "wait:Name (20 characters max): " \
    mark "type:B" "wait:(Y/N)? " "type:N" "wait:(xxx-xxx-xxxx): " "type:212-555-0199" "wait:rate: " "type:" \
    "wait:hours: " "type:" "wait:system: " "type:" "wait:correct (Y/N)? " "send:Y" "wait:Y" mark "type:" \
    "wait:$menu" mark "type:7" -- "$@" "$door")
  [ "$(grep -c '' "$node/PHONE.LST")" -eq $((size + 1)) ] || { echo "bench: the add did not add one line" >&2; exit 1; }
  rm -rf "$node"
  local m
  IFS=, read -r -a m <<<"$(field marks "$result")"
  echo "${result/marks=* epochs=/marks=0,$(calc %.3f "${m[1]} - ${m[0]} + ${m[3]} - ${m[2]}") epochs=}"
}

traced_call() {  # TRACE-FILE STRACE-OPTIONS CALL... : the call with the door under strace
  local trace=$1 options=$2; shift 2
  # shellcheck disable=SC2086
  "$@" "$strace" -f -ttt $options -o "$trace"
}

idle_at_menu() {  # [WRAPPER...]
  "$drive" call -C "$(new_node 10)" -E PATH= "wait:$menu" mark "idle:$idle_seconds" mark "type:7" -- "$@" "$door"
}

# The CPU of a listing of the 1 % board ($matches rows of the file of $n entries) less that of one on
# 10 entries. At a million entries one run: its hundreds of pages take a minute of the caller's
# answers. Each page's prompt sleeps three 50-ms polls (before the "Y", after it, after the Enter):
# fixed waits whose own CPU a process that only sleeps them shows, measured alongside and taken off.
# The page floor goes further: bench/page-floor.c does a page's whole system work under the door's
# fixed rules (the page's writes, the polls, the key's echo, a receiving thread) for as many pages of
# the door's size, with no file and no rows; beyond it is what the door's own work costs.
paged_cpu() {  # KIND -> "own_cpu_ms cpu_ms poll_cpu_ms polls pages floor_cpu_ms beyond_floor_cpu_ms"
  local some_runs=$runs polls figures wall cpu rss pages base_rss page_bytes poll_cpu floor
  [ "$n" -lt 1000000 ] || some_runs=1
  polls=$((3 * (matches / 15)))
  "$drive" sleeps "$polls" 50 >"$work/polls" &
  figures=$(runs=$some_runs net "$1" "$n")
  wait $!
  poll_cpu=$(field cpu_ms "$(cat "$work/polls")")
  read -r wall cpu rss pages base_rss page_bytes <<<"$figures"
  [ "$pages" -eq $((matches / 15)) ] || { echo "bench: $1 showed $pages pages for $matches matches" >&2; exit 1; }
  figures=$(runs=$some_runs page_bytes=$page_bytes net floor_pages "$pages" 0)
  read -r _ floor _ <<<"$figures"
  echo "$(calc %.1f "$cpu - $poll_cpu") $cpu $poll_cpu $polls $pages $floor $(calc %.1f "$cpu - $floor")"
}

floor_pages() {  # PAGES ; page_bytes in $page_bytes
  "$drive" call -C "$work" mark pages mark "wait:(M)enu or (E)xit? " type:E -- "$tools/page-floor" "$1" "$page_bytes"
}

# A column listing of the five boards that every file holds, the baseline's too: their rows cancel,
# and the figure is the passing over the other lines.
few_rows() {  # LABEL KIND MODE TEXT ; the file of $n entries in $file
  local label=$1 kind=$2 mode=$3 text=$4 figures wall cpu rss pages base_rss cwall ccpu
  [ "$("$tools/listing-reference" "$mode" "$text" "$file" | grep -c '')" -eq 5 ] ||
    { echo "bench: the file has not five boards of $text" >&2; exit 1; }
  figures=$(net "$kind" "$n")
  read -r wall cpu rss pages base_rss _ <<<"$figures"
  figures=$(reference "$tools/listing-reference" "$mode" "$text" "$file")
  read -r cwall ccpu <<<"$figures"
  row "by $label, 5 rows, $(entries "$n") entries" "$wall ms (CPU $cpu ms)" \
    "C program that reads and compares the columns $(calc %.1f "$cwall") ms (CPU $(calc %.1f "$ccpu") ms)" \
    "$(ratio "$wall" "$cwall") (CPU $(ratio "$cpu" "$ccpu"))"
}

# --- the measurements ------------------------------------------------------------------------------

for n in $sizes 10; do cat "$(directory "$n")" >/dev/null; done  # into the page cache, for both sides
echo "bench: measuring (sizes: $sizes; $runs run(s) of each)" >&2
: >"$work/table"
row "work" "phonedoor" "reference" "ratio"
printf '|---|---|---|---|\n' >>"$work/table"

for n in $sizes; do
  file=$(directory "$n")
  mib=$(calc %.1f "$(stat -c %s "$file") / 1048576")
  [ "$(grep -c -F "$no_match" "$file" || true)" -eq 0 ] || { echo "bench: $no_match is in the file" >&2; exit 1; }
  matches=$(grep -c -F "$one_percent" "$file")
  for mode in text type; do
    [ "$("$tools/listing-reference" "$mode" "$one_percent" "$file" | grep -c '')" -eq "$matches" ] ||
      { echo "bench: the reference $mode listing printed other rows than grep found" >&2; exit 1; }
  done

  figures=$(net search_none "$n")
  read -r wall cpu rss pages base_rss _ <<<"$figures"
  [ "$pages" -eq 0 ] || { echo "bench: a search for nothing showed pages" >&2; exit 1; }
  if [ "$n" = "$largest" ]; then big_rss=$rss small_rss=$base_rss; fi
  figures=$(reference grep -c -F "$no_match" "$file")
  read -r gwall gcpu <<<"$figures"
  row "search, no match, $(entries "$n") entries ($mib MiB)" "$wall ms (CPU $cpu ms)" "\`grep -c -F\` $(calc %.1f "$gwall") ms" \
    "$(ratio "$wall" "$gwall")"

  figures=$(paged_cpu search_some)
  read -r own cpu poll_cpu polls pages floor beyond <<<"$figures"
  figures=$(reference grep -c -F "$one_percent" "$file")
  read -r gwall gcpu <<<"$figures"
  figures=$(reference "$tools/listing-reference" text "$one_percent" "$file")
  read -r cwall ccpu <<<"$figures"
  row "search, 1 % matching ($(entries "$matches") rows, $((pages + 1)) pages), $(entries "$n") entries" \
    "CPU $own ms, less the $polls page polls' $poll_cpu ms (CPU $cpu ms in all); $beyond ms beyond the page floor's $floor ms" \
    "\`grep -c -F\` CPU $(calc %.1f "$gcpu") ms; C program that reads, finds and prints the lines CPU $(calc %.1f "$ccpu") ms" \
    "$(ratio "$own" "$gcpu") grep, $(ratio "$own" "$ccpu") C ($(ratio "$cpu" "$gcpu") grep in all); beyond the floor $(ratio "$beyond" "$gcpu") grep, $(ratio "$beyond" "$ccpu") C"

  few_rows "area code" by_area_few area "$few_code"
  few_rows "board type" by_type_few type "$few_type"

  figures=$(paged_cpu by_type_some)
  read -r own cpu poll_cpu polls pages floor beyond <<<"$figures"
  figures=$(reference "$tools/listing-reference" type "$one_percent" "$file")
  read -r cwall ccpu <<<"$figures"
  row "by board type, 1 % matching ($(entries "$matches") rows, $((pages + 1)) pages), $(entries "$n") entries" \
    "CPU $own ms, less the $polls page polls' $poll_cpu ms (CPU $cpu ms in all); $beyond ms beyond the page floor's $floor ms" \
    "\`grep -c -F\` CPU $(calc %.1f "$gcpu") ms; C program that compares the columns and prints the rows CPU $(calc %.1f "$ccpu") ms" \
    "$(ratio "$own" "$gcpu") grep, $(ratio "$own" "$ccpu") C; beyond the floor $(ratio "$beyond" "$gcpu") grep, $(ratio "$beyond" "$ccpu") C"

  figures=$(net delete_one "$n" 0)
  read -r wall cpu rss pages base_rss _ <<<"$figures"
  copy=$work/reference.lst
  figures=$(fresh=$file reference "$tools/delete-reference" "$doomed" "$copy")
  read -r cwall ccpu <<<"$figures"
  [ "$(grep -c '' "$copy")" -eq $((n - 1)) ] || { echo "bench: the reference delete left the wrong lines" >&2; exit 1; }
  # shellcheck disable=SC2016
  figures=$(fresh=$file reference sh -c 'grep -v "^$1" "$2" >"$2.new"; sync "$2.new" && mv "$2.new" "$2"' \
    sh "$(printf '%-20s' "$doomed")" "$copy")
  read -r gwall gcpu <<<"$figures"
  row "delete of one name, $(entries "$n") entries" "$wall ms (CPU $cpu ms)" \
    "C program that reads, writes, fsyncs and renames $(calc %.1f "$cwall") ms (CPU $(calc %.1f "$ccpu") ms); \`grep -v\` + fsync + rename $(calc %.1f "$gwall") ms" \
    "$(ratio "$wall" "$cwall") C, CPU $(ratio "$cpu" "$ccpu") C ($(ratio "$wall" "$gwall") \`grep -v\`)"

  figures=$(net add_one "$n")
  read -r wall cpu rss pages base_rss _ <<<"$figures"
  added="$wall ms"
  if [ -n "$strace" ]; then
    traced_call "$work/add.trace" "-e trace=openat,read,close" add_one "$n" >/dev/null
    read_bytes=$(awk -f "$top/bench/file-reads.awk" -v name=PHONE.LST "$work/add.trace" | cut -d' ' -f2)
    added="$added, reads $(entries "$read_bytes") bytes of the file"
  fi
  row "add, $(entries "$n") entries, less an add to 10 entries" "$added" "" ""
done

row "peak RSS, 10 vs $(entries "$largest") entries (search)" "$small_rss KB vs $big_rss KB" "" \
  "$(printf '%+d' $((big_rss - small_rss))) KB"

if [ -n "$strace" ]; then
  file=$(directory "$traced")
  mib=$(calc %.4f "$(stat -c %s "$file") / 1048576")
  size=$traced traced_call "$work/reads.trace" "-e trace=openat,read,close" search "$no_match" >/dev/null
  figures=$(awk -f "$top/bench/file-reads.awk" -v name=PHONE.LST "$work/reads.trace")
  read -r door_reads _ door_block <<<"$figures"
  "$strace" -f -o "$work/grep.trace" -e trace=openat,read,close grep -c -F "$no_match" "$file" >/dev/null || true
  figures=$(awk -f "$top/bench/file-reads.awk" -v name=PHONE.LST "$work/grep.trace")
  read -r grep_reads _ grep_block <<<"$figures"
  door_rate=$(calc %.0f "$door_reads / $mib")
  grep_rate=$(calc %.0f "$grep_reads / $mib")
  row "reads of the file, search of $(entries "$traced") entries" "$(entries "$door_reads") reads of up to $door_block bytes ($door_rate a MiB)" \
    "\`grep\`: $(entries "$grep_reads") of up to $grep_block bytes ($grep_rate a MiB)" "$(ratio "$door_rate" "$grep_rate")"

  result=$(size=$traced traced_call "$work/writes.trace" "-e trace=write,writev,sendto,sendmsg" search "$one_percent")
  shown=$(($(field pages "$result") + 1))
  from=$(field epochs "$result" | cut -d, -f1)
  to=$(field epochs "$result" | cut -d, -f2)
  count_writes() { awk -v from="$from" -v to="$to" -v fd="$1" \
    '$2 >= from && $2 <= to && $3 ~ "^(write|writev|sendto|sendmsg)\\(" fd "," { n++ } END { print n + 0 }' "$work/writes.trace"; }
  line_writes=$(count_writes 3)
  echo_writes=$(count_writes 1)
  row "writes per listing page, 1 % search of $(entries "$traced") entries ($shown pages)" \
    "$(calc %.1f "$line_writes / $shown") to the line, $(calc %.1f "$echo_writes / $shown") to the local echo" "" ""

  result=$(traced_call "$work/idle.trace" "-e trace=poll,ppoll,select,pselect6,epoll_wait,epoll_pwait,nanosleep,clock_nanosleep,futex,read,restart_syscall" \
    idle_at_menu)
  from=$(field epochs "$result" | cut -d, -f1)
  to=$(field epochs "$result" | cut -d, -f2)
  wakes=$(awk -v from="$from" -v to="$to" '$2 >= from && $2 <= to && !/unfinished/ {
      call = $3; if (call == "<...") call = $4; sub(/\(.*/, "", call); n[call]++; all++ }
    END { for (c in n) parts = parts sprintf("%s%s %d", parts ? ", " : "", c, n[c]); printf "%d %s\n", all, parts }' "$work/idle.trace")
  per_second=$(calc %.1f "${wakes%% *} / ($to - $from)")
  row "idle at the menu, wake-ups a second over $idle_seconds s (strace -f: ${wakes#* })" "$per_second" \
    "the prompt's 50-ms poll: 20" "$(ratio "$per_second" 20)"
else
  row "reads, writes per page, idle wake-ups" "strace not installed" "" ""
fi

start_node=$(new_node 10)
door_start=$(cd "$start_node" && "$drive" start "$starts" -s "$tools/menu.inc" -- "$door")
cc -O2 -o "$tools/menu-reference" -DMENU_BYTES="\"$tools/menu.inc\"" "$top/bench/menu-reference.c"
ref_start=$(cd "$start_node" && "$drive" start "$starts" -- "$tools/menu-reference")
[ "$(field bytes "$door_start")" = "$(field bytes "$ref_start")" ] || { echo "bench: the reference sent other bytes" >&2; exit 1; }
row "exec to the last byte of the first menu (median of $starts)" "$(field median_ms "$door_start") ms" \
  "a C program writing the same $(field bytes "$ref_start") bytes $(field median_ms "$ref_start") ms" \
  "$(ratio "$(field median_ms "$door_start")" "$(field median_ms "$ref_start")")"

com=""
for candidate in "$build/PHONEDOR.COM" "$top/build/PHONEDOR.COM"; do
  [ -f "$candidate" ] && com="$(entries "$(stat -c %s "$candidate")") bytes" && break
done
row "size of PHONEDOR.COM" "${com:-not built}" "" ""

cat "$work/table"
cat <<EOF

Release build, the files in the page cache for both sides, medians of $runs run(s). A door time runs
from the Enter that ends the caller's answer to the last byte of the door's reply, less the same call
on a 10-entry file (that call holds the prompts' fixed 50-ms polls); its CPU is the door's user and
system time less that call's. That file has 10 entries, but for the delete it is missing (the delete
then does nothing), so the door's delete keeps its writes and its fsync, as the reference does. The
1 % listings are compared by CPU time, as their wall time is mostly the caller's "Y" at each page;
their pages' prompts sleep three fixed 50-ms polls each, whose own cost (a wake-up from each sleep)
is measured by a process that sleeps as many and taken off. The page floor is the CPU of a program
that does only a page's system work under the door's fixed rules (the page's bytes to the line and
the echo, the three polls, the key's echo, a receiving thread), for as many pages of the door's page
size, with no file and no rows; what the door takes beyond it is its own work. The C programs
(bench/) read the file in 1-MiB blocks: the listing's prints the door's rows, the same bytes, once,
on a pipe (the door sends them on the line and echoes them on its standard output); the delete's
writes the kept runs straight from the read block. Reads, writes and wake-ups are counted by strace.
EOF
