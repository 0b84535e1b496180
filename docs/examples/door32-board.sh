#!/bin/sh
# A door entry for a board that writes DOOR32.SYS and passes its path:
#
#   door32-board.sh /srv/bbs/node1/door32.sys
#
# For a telnet caller the board writes comm type 2 and the socket's descriptor on line 2, and starts
# the door with that descriptor still open (not close-on-exec): the door speaks telnet on it, whatever
# PHONEDOOR_COM1 says and whatever its number (0 for a board that gives it as standard input). A
# handle that is no connected socket (-1, a closed descriptor, a file left open) is refused; a board
# that writes -1 and waits for the door to connect to a port of its own wants connect-board.sh.
# Comm type 0 is a local call, unless line 2 is a connected socket all the same (a board that writes
# 0 for every call, as WWIV on Linux does): that is a telnet call on it. Comm type 1 is the first
# serial port, which PHONEDOOR_COM1 names in the board's environment as for DOOR.SYS
# (PHONEDOOR_COM1=/dev/ttyS0), or --line on the door's command line. A DOOR32.SYS that cannot be followed ends the door at once with status 1 and one line on
# standard error.
set -eu
exec phonedoor "$1" --directory /srv/bbs/phonedoor >/dev/null
