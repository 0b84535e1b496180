// PHONE.LST as the sysop's formats see it: each stored line read by the door's own rules, and its
// fields as text of today's systems (UTF-8), without the blanks the layout adds.
#pragma once
#include <functional>
#include <string>

#include "phonedir/directory_file.h"

namespace sysop {

// The six fields of the export and the import, each UTF-8.
struct Fields {
  std::string name, phone, local, baud, hours, system;
  bool operator==(const Fields&) const = default;
};

// The entry of a stored line: name, baud and hours without their fill; the phone as stored, but for a
// local number's "*" and blanks, which become local "yes"; a control byte as the listing shows it.
Fields ShownFields(const DirectoryEntry& entry);

// Hands each line of the PHONE.LST that DirectoryPath names to take, in file order. False when there
// is no such file; a file that cannot be read is the door's run-time report.
bool ForEachEntry(const std::function<void(const DirectoryEntry&)>& take);

}  // namespace sysop
