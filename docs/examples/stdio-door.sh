#!/bin/sh
# A door entry for a board that runs doors on standard input and output (the caller's connection is
# the door's stdin and stdout) and passes the drop file's path:
#
#   stdio-door.sh /srv/bbs/node1/DOOR.SYS
#
# Standard output then carries the caller's bytes and nothing else; the end of standard input is the
# caller hanging up. Problems go to standard error, which the board may log.
set -eu
PHONEDOOR_COM1=stdio exec phonedoor --directory /srv/bbs/phonedoor "$1"
