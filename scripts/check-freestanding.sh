#!/bin/sh
# Compiles every source of the core as the DOS program will: 16-bit x86, freestanding, no exceptions,
# no RTTI. A hosted header, a heap call or a start-up constructor fails here.
set -eu
top=${1:-$(dirname "$0")/..}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for source in "$top"/base/*.cpp "$top"/door/*.cpp "$top"/phonedir/*.cpp; do
  object="$out/$(basename "$source").o"
  if ! g++ -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
      -fno-asynchronous-unwind-tables -Wall -Wextra -Werror -I"$top" -c "$source" -o "$object"; then
    status=1; continue
  fi
  # No constructor may run at start-up, and nothing of the hosted library may be called.
  if objdump -h "$object" | grep -q -E '\.init_array|\.ctors'; then
    echo "$source: needs a start-up constructor" >&2; status=1
  fi
  if nm -u "$object" | grep -E ' (_Znw|_Znaj|_Zdl|_Zda|malloc|free|__cxa_|_Unwind)' >&2; then
    echo "$source: calls the hosted run time" >&2; status=1
  fi
done
exit $status
