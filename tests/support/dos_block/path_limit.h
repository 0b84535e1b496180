// The paths of the DOS block's tests are Linux's: they run over the Linux platform's files.
#pragma once
#include "platform/posix/limits/path_limit.h"
