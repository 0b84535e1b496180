#!/bin/sh
# A door entry for a telnet board that runs doors with the caller's socket left open and passes its
# descriptor number on the command line:
#
#   socket-wrapper.sh NODE_DIRECTORY SOCKET_DESCRIPTOR
#
# The board has written DOOR.SYS in NODE_DIRECTORY. The door speaks telnet on the socket (it starts no
# negotiation: the board has set up the session) and gives it back when the caller leaves.
# Standard output is the sysop's view of the call: a log file, a terminal, or /dev/null.
set -eu
node=$1
socket=$2
cd "$node"
PHONEDOOR_COM1="telnet:$socket" exec phonedoor --directory /srv/bbs/phonedoor DOOR.SYS >/dev/null
