// The paths of the text-file fuzz target are Linux's: it runs over the Linux platform's files.
#pragma once
#include "platform/posix/limits/path_limit.h"
