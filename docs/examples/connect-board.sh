#!/bin/sh
# A door entry for a board that serves the door's caller on a TCP port of its own and waits for the
# door to connect to it, with a DOOR32.SYS of comm type 2 and handle -1:
#
#   connect-board.sh DROP_FILE PORT        (the board's tokens for the drop file and its port)
#
# or, without a script, the door entry
#
#   phonedoor --line connect:127.0.0.1:PORT --directory /srv/bbs/phonedoor DROP_FILE
#
# The door connects to 127.0.0.1:PORT at its start and takes raw bytes on the connection, the board
# doing the telnet with the caller itself (connect-telnet:HOST:PORT for a board that passes telnet
# through); the call ends when the board closes the connection. HOST is a numeric address, an IPv6
# one in brackets ([::1]). A connection refused, or not made within 10 seconds, ends the door with
# status 1 and one line on standard error.
set -eu
exec phonedoor --line "connect:127.0.0.1:$2" --directory /srv/bbs/phonedoor "$1" >/dev/null
