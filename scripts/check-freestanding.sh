#!/bin/sh
# Compiles every source of the core, and the DOS platform, as the DOS program is compiled: with the
# 16-bit toolchain (cmake/dos-i386.cmake), freestanding, no exceptions, no RTTI. A hosted header, a
# heap call or a start-up constructor fails here. More arguments go to cmake, such as
# -DPHONEDOOR_WERROR=ON; any version serves a check that only compiles.
#   check-freestanding.sh [TOP [CMAKE_OPTION...]]
set -eu
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
[ $# -gt 0 ] && shift
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake -S "$top/platform/dos" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/dos-i386.cmake" \
  -DPHONEDOOR_TOP="$top" -DPHONEDOOR_VERSION=check "$@" >/dev/null
status=0
cmake --build "$out" -j 4 --target core16 dos16 -- -k >"$out/build.log" 2>&1 || { cat "$out/build.log" >&2; status=1; }
for object in $(find "$out/CMakeFiles/core16.dir" "$out/CMakeFiles/dos16.dir" -name '*.obj'); do
  source=${object#"$out"/CMakeFiles/}
  # No constructor may run at start-up, and nothing of the hosted library may be called.
  if objdump -h "$object" | grep -q -E '\.init_array|\.ctors'; then
    echo "$source: needs a start-up constructor" >&2; status=1
  fi
  if nm -u "$object" | grep -E ' (_Znw|_Znaj|_Zdl|_Zda|malloc|free|__cxa_|_Unwind|__[a-z]+di3)' >&2; then
    echo "$source: calls the hosted run time" >&2; status=1
  fi
done
exit $status
