// Reading CSV; see csv.h.
#include "sysop/csv.h"

namespace sysop {

// Splits CSV text in one pass and hands over each row as soon as it ends, so the rows before an
// unclosed quote have already been taken when the result is false. The line number is written only
// in that case.
bool ReadCsv(std::string_view text, const std::function<void(const CsvRow&)>& take, size_t* line) {
  size_t at = 0, lineNumber = 1;
  while (at < text.size()) {
    CsvRow row{.line = lineNumber, .fields = {""}};
    bool quoted = false, rowEnded = false;
    size_t quoteLine = lineNumber;
    while (at < text.size() && !rowEnded) {
      char c = text[at++];
      if (quoted) {
        // Inside quotes, "" adds one quote and the field goes on; a single one closes it.
        if (c == '"' && at < text.size() && text[at] == '"') row.fields.back() += text[at++];
        else if (c == '"') quoted = false;
        else {
          lineNumber += c == '\n';
          row.fields.back() += c;
        }
      } else if (c == '"') {
        quoted = true;
        quoteLine = lineNumber;
      } else if (c == ',') {
        row.fields.emplace_back();
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && at < text.size() && text[at] == '\n') at++;
        lineNumber++;
        rowEnded = true;
      } else {
        row.fields.back() += c;
      }
    }
    if (quoted) {
      *line = quoteLine;
      return false;
    }
    if (row.fields.size() > 1 || !row.fields[0].empty()) take(row);
  }
  return true;
}

}  // namespace sysop
