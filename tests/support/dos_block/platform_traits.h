// The DOS program's file block in a build for Linux, for the tests that run again over 512-byte
// blocks, 16-bit counts and a search a byte at a time. This folder is the only one of platform_traits.h
// and path_limit.h on their include path (tests/CMakeLists.txt).
#pragma once
#include "platform/dos/limits/platform_traits.h"
