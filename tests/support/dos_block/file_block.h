// The DOS program's file block in a build for Linux: found before the Linux one on the include path
// of the tests that run again over 512-byte blocks, 16-bit counts and a search a byte at a time.
#pragma once
#include "platform/dos/limits/file_block.h"
