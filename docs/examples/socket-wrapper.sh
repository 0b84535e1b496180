#!/bin/sh
# A door entry for a telnet board that runs doors with the caller's socket left open and passes its
# descriptor number on the command line, as a token (%H and the like) or as a second argument:
#
#   socket-wrapper.sh NODE_DIRECTORY SOCKET_DESCRIPTOR
#
# A board that puts the descriptor into the door's own command line needs no script at all:
#
#   phonedoor --line telnet:%H --directory /srv/bbs/phonedoor /srv/bbs/node%N/DOOR.SYS
#
# The board has written DOOR.SYS in NODE_DIRECTORY. The door speaks telnet on the socket (it starts no
# negotiation: the board has set up the session) and gives it back when the caller leaves; for a
# socket with raw bytes, use --line fd:N. Standard output is the sysop's view of the call: a log file,
# a terminal, or /dev/null.
set -eu
node=$1
socket=$2
cd "$node"
exec phonedoor --line "telnet:$socket" --directory /srv/bbs/phonedoor DOOR.SYS >/dev/null
