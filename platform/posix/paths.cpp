// How Linux writes paths. An empty PATH entry means the current directory, which the search tries
// before PATH, so it is passed over. A switch starts with '-'; any word with a '/' is a path.
#include "platform/path_rules.h"

constexpr platform::PathRules platform::SystemPathRules = {
    .listSeparator = ':', .directorySeparator = '/', .folderEnds = "/", .emptyEntryIsRoot = false,
    .switchStarts = "-", .pathMarks = "/"};
