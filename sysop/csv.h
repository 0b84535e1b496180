// Reading CSV as RFC 4180 writes it (fields between commas, quoted where they hold a comma, a quote
// or a line end, a quote inside doubled), taking a bare LF as a line end too, as tools on Linux
// write one.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sysop {

struct CsvRow {
  size_t line;  // the line of the text it starts on, from 1
  std::vector<std::string> fields;
};

// Hands each row of text to take, in order; an empty line is no row. False, with *line the line a
// quoted field starts on, when the text ends inside that field.
bool ReadCsv(std::string_view text, const std::function<void(const CsvRow&)>& take, size_t* line);

}  // namespace sysop
