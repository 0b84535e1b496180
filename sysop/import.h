// phonedoor --import FILE [--directory PATH] [--dry-run]: the rows of a CSV file stored in PHONE.LST
// as an add stores each, all in one append under the lock or none. FILE is the export's own form
// (name,phone,local,baud,hours,system, under its header row) or the plain name,phone,baud,hours,system
// in which a phone starting with "*" is local. A row whose field is longer than its column, that an
// add could not store or that holds a character code page 437 lacks is refused, naming its line, and
// then nothing is stored (status 1); a row whose number (its digits) is in the file already, or
// earlier in FILE, is skipped. One line of summary on standard output; --dry-run changes nothing.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bounded_text.h"
#include "phonedir/directory_file.h"
#include "sysop/csv.h"

namespace sysop {

class Words;

int RunImport(Words& words);

// A row brought into the stored form: the line an add would write, or why it cannot be stored.
struct StoredRow {
  DirectoryLine line;
  std::string refusal;  // empty when the line is good
};
// The fields of a row of the form the header says (exportForm: with the local column).
StoredRow StoreRow(const std::vector<std::string>& fields, bool exportForm);

// The number of a stored phone field by its digits, told apart by their count; none when it has no
// digit, as such a number is never taken for another.
std::optional<uint64_t> PhoneNumberKey(const BoundedText<12>& phone);

}  // namespace sysop
