// These tests run over the Linux platform's files, whose folder may be a network one.
#pragma once
#include "platform/posix/limits/network_folders.h"
