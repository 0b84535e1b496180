#!/bin/sh
# Sets up several nodes of one board that share one directory file, and prints each node's door
# entry, ready to paste into the board's set-up:
#
#   shared-nodes.sh [NODES] [BASE] [LINE]     (default: 4 nodes under /srv/bbs)
#
# Each node gets its own directory, where the board writes that node's drop file; all of them use
# BASE/phonedoor/PHONE.LST, which the first entry added creates. Changes to it are made under a lock
# (on PHONE.LCK beside it) and replaced in one rename, so nodes may add and delete at the same moment.
# The door's user needs to write that directory (a delete puts its work file TEMP.lst beside
# PHONE.LST). LINE is the first node's serial device when each node has a modem of its own
# (/dev/ttyS0: node 2 gets /dev/ttyS1, and so on); without it the board hands the door its line
# (a DOOR32.SYS with a socket, or PHONEDOOR_COM1 in the board's environment).
set -eu
nodes=${1:-4}
base=${2:-/srv/bbs}
line=${3:-}
mkdir -p "$base/phonedoor"
n=1
while [ "$n" -le "$nodes" ]; do
  mkdir -p "$base/node$n"
  entry="cd $base/node$n && phonedoor DOOR.SYS --directory $base/phonedoor"
  digits=${line##*[!0-9]}
  if [ -n "$digits" ]; then
    entry="$entry --line ${line%"$digits"}$((digits + n - 1))"
  elif [ -n "$line" ]; then
    entry="$entry --line $line"
  fi
  echo "$entry"
  n=$((n + 1))
done
echo "Check each node as its user before a caller does: the entry with --check added after phonedoor." >&2
