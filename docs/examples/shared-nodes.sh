#!/bin/sh
# Sets up several nodes of one board that share one directory file:
#
#   shared-nodes.sh [NODES] [BASE]      (default: 4 nodes under /srv/bbs)
#
# Each node gets its own directory, where the board writes that node's drop file; all of them use
# BASE/phonedoor/PHONE.LST, which the first entry added creates. Changes to it are made under a lock
# (on PHONE.LCK beside it) and replaced in one rename, so nodes may add and delete at the same moment.
# The door's user needs to write that directory (a delete puts its work file TEMP.lst beside
# PHONE.LST).
set -eu
nodes=${1:-4}
base=${2:-/srv/bbs}
mkdir -p "$base/phonedoor"
n=1
while [ "$n" -le "$nodes" ]; do
  mkdir -p "$base/node$n"
  echo "node $n: cd $base/node$n && PHONEDOOR_COM1=... phonedoor --directory $base/phonedoor DOOR.SYS"
  n=$((n + 1))
done
