// phonedoor --export csv|json|html [--directory PATH]: every entry of PHONE.LST, in file order, on
// standard output as UTF-8, in the form named.
#pragma once
#include <string>
#include <vector>

#include "sysop/directory.h"

namespace sysop {

class Words;

int RunExport(Words& words);

// The forms, each from the entries as ShownFields gives them. The HTML page's title has the count
// and the day of date (seconds since 1970, UTC).
std::string CsvExport(const std::vector<Fields>& entries);
std::string JsonExport(const std::vector<Fields>& entries);
std::string HtmlExport(const std::vector<Fields>& entries, long long date);

// A CSV field that a spreadsheet would run as a formula (it begins with =, +, -, @, a tab or a CR)
// goes out with a ' before it, which the import takes off again; so does one that begins with a '
// before such a character, so that its own ' survives the way back.
bool NeedsFormulaGuard(const std::string& field);

}  // namespace sysop
