#!/usr/bin/env bash
# Measures the door's speed, each figure beside a reference run on the same machine in the same run
# (grep, minimal C programs doing the same work, in bench/), and prints one table. The door is driven
# as a caller drives it: a Release build on one end of a socket pair, answers typed at its prompts.
#
#   scripts/bench.sh                  directory files of 10,000, 100,000 and 1,000,000 entries
#   scripts/bench.sh --quick          10,000 entries only, one run of each: keeps the command working
#   scripts/bench.sh --build-dir DIR  build there instead of build-bench/
#   scripts/bench.sh --door FILE      measure that build of the door instead (another commit's, to
#                                     compare): nothing is built but the bench's own tools
#
# It fails only when something it runs breaks (the build, the door, a reference), never on a figure.
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-bench
quick=0
door=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --build-dir) build=$2; shift ;;
    --door) door=$(realpath "$2"); shift ;;
    *) echo "usage: scripts/bench.sh [--quick] [--build-dir DIR] [--door FILE]" >&2; exit 2 ;;
  esac
  shift
done
if [ $quick -eq 1 ]; then
  sizes="10000"; runs=1; idle_seconds=2; idle_nodes=4; starts=20; jobs=2; column_size=""
else
  sizes="10000 100000 1000000"; runs=5; idle_seconds=10; idle_nodes=64; starts=200; jobs=8; column_size=10000000
fi
largest=${sizes##* }
traced=$( [ $quick -eq 1 ] && echo 10000 || echo 100000 )

mkdir -p "$build"
if [ -z "$door" ]; then
  if ! { cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
    cmake --build "$build" -j "$jobs"; } >"$build/bench-build.log" 2>&1; then
    cat "$build/bench-build.log" >&2
    exit 1
  fi
  door=$build/phonedoor
fi
tools=$build/bench-tools
mkdir -p "$tools"
c++ -std=c++20 -O2 -Wall -Wextra -o "$tools/drive" "$top/bench/drive.cpp"
drive=$tools/drive
for reference in listing-reference delete-reference; do
  cc -O2 -Wall -Wextra -o "$tools/$reference" "$top/bench/$reference.c"
done
work=$(mktemp -d /tmp/phonedoor-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
strace=$(command -v strace || true)

export LC_ALL=C
menu='Your choice (1-7): '
no_match=XYZZY        # found in no entry
one_percent=QUILLNET  # the board type of every hundredth entry
few_code=808          # the area code of five entries in every file
one_area=217          # the area code of every hundredth entry
typed_size=1500       # the typed-ahead calls' file: a listing of it all is 100 pages
few_type=HERMIT       # their board type
doomed='DELETE ME BOARD'

# --- the directory files -----------------------------------------------------------------------

# data/N/PHONE.LST holds N entries; 10 entries is the baseline every door figure is measured against.
for n in 10 $typed_size $sizes $column_size; do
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
ratio() { awk -v a="$1" -v b="$2" -v digits="${3:-1}" 'BEGIN { if (b > 0) printf "%." digits "f×", a / b; else print "-" }'; }
row() { printf '| %s | %s | %s | %s |\n' "$@" >>"$work/table"; }

# The door's part of a call: from the Enter that ends the caller's answer to the last byte of the
# reply (marks 1 to 2), less the same call on a baseline file (10 entries unless told), which holds
# the prompts and the screens around the work. CPU is the door's user and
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
reference_runs() {  # COMMAND... -> "wall_ms cpu_ms", medians
  local walls="" cpus="" result
  for _ in $(seq "$runs"); do
    [ -z "${fresh:-}" ] || cp "$fresh" "$copy"
    result=$("$drive" time -- "$@")
    walls="$walls $(field wall_ms "$result")"
    cpus="$cpus $(field cpu_ms "$result")"
  done
  echo "$(median <<<"$walls") $(median <<<"$cpus")"
}

# A reference's figures less the same command over the 10-entry file (its last argument, or the file
# that fresh puts at $copy): its exec and start-up are taken out, as the door's baseline call takes
# out the door's. The baseline runs first, so that $copy then holds the real run's result.
reference() {  # COMMAND... FILE -> "wall_ms cpu_ms"
  local with without
  if [ -n "${fresh:-}" ]; then
    read -r -a without <<<"$(fresh=$(directory 10) reference_runs "$@")"
  else
    read -r -a without <<<"$(reference_runs "${@:1:$#-1}" "$(directory 10)")"
  fi
  read -r -a with <<<"$(reference_runs "$@")"
  echo "$(calc %.1f "${with[0]} - ${without[0]}") $(calc %.1f "${with[1]} - ${without[1]}")"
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
by_area_some() { size=$1 listing 4 "Which area code (Local = '*')? " "$one_area"; }

# A delete of the one entry of that name; its baseline is the delete of it from the 10-entry file, as
# the reference's is.
delete_one() {
  local node result
  node=$(new_node "$1")
  result=$("$drive" call -C "$node" -E PATH= "wait:$menu" "type:2" "wait:What is the name? " "send:$doomed" \
    "wait:$doomed" mark "type:" "wait:$menu" mark "type:7" -- "$door")
  if [ "$(grep -c '' "$node/PHONE.LST")" -ne $(($1 - 1)) ]; then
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

# Keys typed ahead: every answer of the call in one write at the menu, as a caller who knows the door
# types them, timed from that write to the last byte of the next menu. With a size, the node holds a
# copy of that file (for an add); else the door finds the typed-ahead file on its PATH.
typed_ahead() {  # KEYS [SIZE]
  local node
  node=$(new_node "${@:2}")
  "$drive" call -C "$node" -E "PATH=$work/data/$typed_size" "wait:$menu" mark "lines:$1" "wait:$menu" mark "type:7" -- "$door"
  [ $# -eq 1 ] || [ "$(grep -c '' "$node/PHONE.LST")" -eq $(($2 + 1)) ] ||
    { echo "bench: the add typed ahead did not add one line" >&2; exit 1; }
  rm -rf "$node"
}

typed_row() {  # WHAT KEYS GOAL-MS [SIZE]
  local walls="" result bytes line_ms took
  for _ in $(seq "$runs"); do
    result=$(typed_ahead "$2" "${@:4}")
    walls="$walls $(mark 2 "$result")"
  done
  bytes=$(( ${#2} + 1 ))
  line_ms=$(calc %.0f "$bytes * 10 * 1000 / 9600")
  took=$(median <<<"$walls")
  row "typed ahead at the menu, $(entries "$typed_size") entries: $1 ($bytes bytes)" "$(calc %.1f "$took") ms" \
    "the keys' own time at 9600 baud: $line_ms ms; goal <= $3 ms" "$(calc %.3f "$took / $3") of the goal"
}

traced_call() {  # TRACE-FILE STRACE-OPTIONS CALL... : the call with the door under strace
  local trace=$1 options=$2; shift 2
  # shellcheck disable=SC2086
  "$@" "$strace" -f -ttt $options -o "$trace"
}

# Doors waiting at the menu, one to a node: the wake-ups of every thread of them (each time one
# blocks again after it ran) and their CPU time over idle_seconds.
idle_row() {  # NODES
  local nodes=() result
  for _ in $(seq "$1"); do nodes+=(-C "$(new_node 10)"); done
  result=$("$drive" idle "$idle_seconds" "${nodes[@]}" -E PATH= -- "$door")
  row "waiting at the menu, $1 node(s): wake-ups a second of every thread over $idle_seconds s" \
    "$(field wakeups_per_s "$result") ($(field per_node "$result") a node; $(field threads "$result") threads; CPU $(calc %.2f "$(field cpu_ms "$result") / ($idle_seconds * 10)") % of a core)" \
    "a process blocked on its line: 0; goal <= 1 a node" "$(ratio "$(field per_node "$result")" 1) of the goal"
}

# The CPU of a listing of the 1 % board ($matches rows of the file of $n entries) less that of one on
# 10 entries; one run from 100,000 entries on, and none from 1,000,000 (below): a door that waits
# for a poll at each page's prompt takes minutes of the caller's answers for hundreds of pages.
paged_cpu() {  # KIND -> "cpu_ms pages"
  local some_runs=$runs figures wall cpu rss pages
  [ "$n" -lt 100000 ] || some_runs=1
  figures=$(runs=$some_runs net "$1" "$n")
  read -r wall cpu rss pages _ <<<"$figures"
  [ "$pages" -eq $((matches / 15)) ] || { echo "bench: $1 showed $pages pages for $matches matches" >&2; exit 1; }
  echo "$cpu $pages"
}

# A 1 % listing: the door's CPU beside grep's count of the same text and the C program's listing.
paged_row() {  # LABEL KIND MODE TEXT WHAT-THE-C-PROGRAM-DOES ; the file of $n entries in $file
  local figures cpu pages gwall gcpu cwall ccpu
  [ "$("$tools/listing-reference" "$3" "$4" "$file" | grep -c '')" -eq "$matches" ] ||
    { echo "bench: the reference $3 listing of $4 printed other than $matches rows" >&2; exit 1; }
  figures=$(paged_cpu "$2")
  read -r cpu pages <<<"$figures"
  figures=$(reference grep -c -F "$4" "$file")
  read -r gwall gcpu <<<"$figures"
  figures=$(reference "$tools/listing-reference" "$3" "$4" "$file")
  read -r cwall ccpu <<<"$figures"
  row "$1, 1 % matching ($(entries "$matches") rows, $((pages + 1)) pages), $(entries "$n") entries" \
    "CPU $cpu ms" \
    "\`grep -c -F\` CPU $(calc %.1f "$gcpu") ms; C program that $5 CPU $(calc %.1f "$ccpu") ms" \
    "$(ratio "$cpu" "$gcpu") grep, $(ratio "$cpu" "$ccpu") C"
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

for n in $sizes $column_size 10; do cat "$(directory "$n")" >/dev/null; done  # into the page cache, for both sides
echo "bench: measuring (sizes: $sizes; $runs run(s) of each)" >&2
: >"$work/table"
row "work" "phonedoor" "reference" "ratio"
printf '|---|---|---|---|\n' >>"$work/table"

typed_row "a search" "6|$doomed|m" 150
typed_row "an add, its six answers and its Y" "1|TYPED AHEAD BOARD|N|212-555-0199|9600|24 HOURS|TANDNET|Y" 200 "$typed_size"
typed_row "a listing of 100 pages, its 99 answers and M" "3$(printf '|Y%.0s' $(seq 99))|m" 1000

for n in $sizes; do
  echo "bench: $(entries "$n") entries" >&2
  file=$(directory "$n")
  mib=$(calc %.1f "$(stat -c %s "$file") / 1048576")
  [ "$(grep -c -F "$no_match" "$file" || true)" -eq 0 ] || { echo "bench: $no_match is in the file" >&2; exit 1; }
  matches=$(grep -c -F "$one_percent" "$file")

  figures=$(net search_none "$n")
  read -r wall cpu rss pages base_rss _ <<<"$figures"
  [ "$pages" -eq 0 ] || { echo "bench: a search for nothing showed pages" >&2; exit 1; }
  if [ "$n" = "$largest" ]; then big_rss=$rss small_rss=$base_rss; fi
  figures=$(reference grep -c -F "$no_match" "$file")
  read -r gwall gcpu <<<"$figures"
  row "search, no match, $(entries "$n") entries ($mib MiB)" "$wall ms (CPU $cpu ms)" "\`grep -c -F\` $(calc %.1f "$gwall") ms" \
    "$(ratio "$wall" "$gwall")"

  [ "$n" -ge 1000000 ] || paged_row search search_some text "$one_percent" "reads, finds and prints the lines"
  few_rows "area code" by_area_few area "$few_code"
  few_rows "board type" by_type_few type "$few_type"

  if [ "$n" -lt 1000000 ]; then
    paged_row "by board type" by_type_some type "$one_percent" "compares the columns and prints the rows"
    paged_row "by area code" by_area_some area "$one_area" "compares the columns and prints the rows"
  fi

  figures=$(net delete_one "$n")
  read -r wall cpu rss pages base_rss _ <<<"$figures"
  copy=$work/reference.lst
  figures=$(fresh=$file reference "$tools/delete-reference" "$doomed" "$copy")
  read -r cwall ccpu <<<"$figures"
  [ "$(grep -c '' "$copy")" -eq $((n - 1)) ] || { echo "bench: the reference delete left the wrong lines" >&2; exit 1; }
  # shellcheck disable=SC2016
  figures=$(fresh=$file reference sh -c 'grep -v "^$1" "$2" >"$2.new"; sync "$2.new" && mv "$2.new" "$2"' \
    sh "$(printf '%-20s' "$doomed")" "$copy")
  read -r gwall gcpu <<<"$figures"
  row "delete of one name, $(entries "$n") entries, less one from 10 entries" "$wall ms (CPU $cpu ms)" \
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

for n in $column_size; do
  file=$(directory "$n")
  few_rows "area code" by_area_few area "$few_code"
  few_rows "board type" by_type_few type "$few_type"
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

else
  row "reads, writes per page" "strace not installed" "" ""
fi

idle_row 1
idle_row "$idle_nodes"

# One start gives the bytes of the first menu for the reference; then the door and the reference start
# in turn, one after the other, so that the machine's drift meets both alike.
start_node=$(new_node 10)
(cd "$start_node" && "$drive" start 1 -s "$tools/menu.inc" -- "$door") >/dev/null
cc -O2 -static -o "$tools/menu-reference" -DMENU_BYTES="\"$tools/menu.inc\"" "$top/bench/menu-reference.c"
start=$(cd "$start_node" && "$drive" start "$starts" -r "$tools/menu-reference" -- "$door")
[ "$(field bytes "$start")" = "$(field reference_bytes "$start")" ] || { echo "bench: the reference sent other bytes" >&2; exit 1; }
row "exec to the last byte of the first menu (median of $starts, in turn with the reference)" "$(field median_ms "$start") ms" \
  "a static C program writing the same $(field bytes "$start") bytes $(field reference_ms "$start") ms" \
  "$(ratio "$(field median_ms "$start")" "$(field reference_ms "$start")" 2)"
# A board whose shared PHONE.LST is in a folder of PATH, the last of the bench's own PATH.
path_node=$(new_node)
mkdir -p "$work/shared"
cp "$(directory 10)" "$work/shared/PHONE.LST"
start=$(cd "$path_node" && PATH="$PATH:$work/shared" "$drive" start "$starts" -r "$tools/menu-reference" -- "$door")
row "the same, PHONE.LST in the last of $(tr ':' '\n' <<<"$PATH:$work/shared" | grep -c .) folders of PATH" "$(field median_ms "$start") ms" \
  "the static C program $(field reference_ms "$start") ms" "$(ratio "$(field median_ms "$start")" "$(field reference_ms "$start")" 2)"

com=""
for candidate in "$(dirname "$door")/PHONEDOR.COM" "$build/PHONEDOR.COM" "$top/build/PHONEDOR.COM"; do
  [ -f "$candidate" ] && com="$(entries "$(stat -c %s "$candidate")") bytes" && break
done
row "size of PHONEDOR.COM" "${com:-not built}" "" ""

cat "$work/table"
cat <<EOF

Release build, the files in the page cache for both sides, medians of $runs run(s). The typed-ahead
rows write all of a call's keys at once at the menu and run from that write to the last byte of the
next menu. Another door time runs from the Enter that ends the caller's answer to the last byte of
the door's reply, less the same call on a 10-entry file (for the delete, the delete of the same name
from it); its CPU is the door's user and system time less that call's. A reference's figures are
likewise less the same program's over the 10-entry file, so that neither side's exec and start-up
counts. The 1 % listings are compared by CPU time, as their wall time is mostly the caller's "Y" at
each page. The C programs (bench/) read the file in 1-MiB blocks: the listing's prints the door's
rows, the same bytes, once, on a pipe (the door sends them on the line and echoes them on its
standard output); the delete's writes the kept runs straight from the read block. Reads and writes are counted by strace; the wake-ups of the waiting doors are
their threads' voluntary context switches (/proc), and start-up is compared with a statically
linked C program, as the door is linked.
EOF
