// How DOS writes paths: ';' between the entries of PATH, a backslash between a folder and a name
// unless the folder ends in one or in a drive's ':', and an empty entry is the current drive's root.
#include "platform/path_rules.h"

constexpr platform::PathRules platform::SystemPathRules = {
    .listSeparator = ';', .directorySeparator = '\\', .folderEnds = "\\:", .emptyEntryIsRoot = true};
