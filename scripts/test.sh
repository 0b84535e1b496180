#!/bin/sh
# Installs what is missing, builds, and runs every test: once in build/ and once more with the
# address and undefined-behaviour sanitizers in build-sanitize/; then every fuzz target for a few
# seconds (scripts/fuzz.sh, in build-fuzz/).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/install-deps.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DPHONEDOOR_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
"$top/scripts/fuzz.sh" 10
