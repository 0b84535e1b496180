// How DOS writes paths: ';' between the entries of PATH, a backslash between a folder and a name
// unless the folder ends in one or in a drive's ':', and an empty entry is the current drive's root.
// A switch starts with '-' or '/', as DOS's own commands write theirs; a word with a backslash, a
// drive's ':' or a '/' (which DOS takes between folders too) is a path.
#include "platform/path_rules.h"

constexpr platform::PathRules platform::SystemPathRules = {
    .listSeparator = ';', .directorySeparator = '\\', .folderEnds = "\\:", .emptyEntryIsRoot = true,
    .switchStarts = "-/", .pathMarks = "\\:/"};
