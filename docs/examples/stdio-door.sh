#!/bin/sh
# A door entry for a board that runs doors on standard input and output (the caller's connection, or
# a pseudo-terminal of the board's, is the door's stdin and stdout) and passes the drop file's path:
#
#   stdio-door.sh /srv/bbs/node1/DOOR.SYS
#
# Standard output then carries the caller's bytes and nothing else; the end of standard input is the
# caller hanging up. A board that runs the door under a pseudo-terminal gives it as standard error
# too, where the caller would read the door's messages: the door then says nothing there, and --log
# keeps every message, one line each with the time, at the end of the file it names (here beside the
# shared PHONE.LST, a folder the door writes anyway).
set -eu
exec phonedoor --line stdio --log /srv/bbs/phonedoor/phonedoor.log --directory /srv/bbs/phonedoor "$1"
