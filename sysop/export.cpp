// The export; see export.h.
#include "sysop/export.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "sysop/commands.h"
#include "sysop/shown.h"
#include "sysop/words.h"

namespace sysop {
namespace {

// Writes the entries of PHONE.LST to standard output as CSV, JSON or an HTML page. RunExport
// checks the form asked for, gathers the entries through ForEachEntry and ShownFields, and hands
// them to one writer, which builds the whole text in memory before a byte goes out. The writers
// share FieldNames and Values, which must keep the same order, since a value meets its name by
// position alone. Each writer escapes the values in its own way.
constexpr const char* FieldNames[] = {"name", "phone", "local", "baud", "hours", "system"};

// The views point into entry, so they may be used only while it lives and is unchanged.
std::vector<std::string_view> Values(const Fields& entry) {
  return {entry.name, entry.phone, entry.local, entry.baud, entry.hours, entry.system};
}

bool StartsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// The guard goes on before the quoting, so that it ends up inside the quotes: -5,3 becomes '-5,3
// and then "'-5,3". Quotes within a quoted field are doubled.
std::string CsvField(std::string_view value) {
  std::string field(value);
  if (NeedsFormulaGuard(field)) field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted.append(c == '"' ? "\"\"" : std::string(1, c));
  return quoted + "\"";
}

void AppendCsvRow(std::string& out, const std::vector<std::string_view>& values) {
  for (size_t i = 0; i < values.size(); i++) out.append(i ? "," : "").append(CsvField(values[i]));
  out.append("\r\n");
}

std::string JsonString(std::string_view value) {
  std::string out = "\"";
  // Unsigned, because the bytes of a UTF-8 character from 0x80 up could be negative as plain char
  // and would then pass for control characters below 0x20.
  for (unsigned char c : value) {
    if (c == '"' || c == '\\') out.append(1, '\\').append(1, static_cast<char>(c));
    else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out.append(escaped);
    } else out.append(1, static_cast<char>(c));
  }
  return out + "\"";
}

// One pass over the value, so the & of an entity just written is not escaped a second time.
std::string HtmlText(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&': out.append("&amp;"); break;
      case '<': out.append("&lt;"); break;
      case '>': out.append("&gt;"); break;
      case '"': out.append("&quot;"); break;
      case '\'': out.append("&#39;"); break;
      default: out.append(1, c);
    }
  }
  return out;
}

// The day is taken in UTC, so the machine's time zone does not change it: 86399 is still
// 1970-01-01, 86400 is 1970-01-02.
std::string Day(long long date) {
  std::time_t seconds = static_cast<std::time_t>(date);
  std::tm day{};
  gmtime_r(&seconds, &day);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

// The page's date: SOURCE_DATE_EPOCH when it is set, so that the same file gives the same page.
long long PageDate() {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  // A variable that is set but empty counts as not set, and the clock is used.
  if (fixed && *fixed) return std::strtoll(fixed, nullptr, 10);
  return static_cast<long long>(std::time(nullptr));
}

// At 360 pixels and wider the table fits the width: the columns share it, and a long field wraps in
// its cell rather than widen the page.
constexpr char PageStyle[] =
    "body{font-family:sans-serif;margin:0.5em;}"
    "h1{font-size:1.2em;}"
    "table{border-collapse:collapse;width:100%;table-layout:fixed;font-size:0.85em;}"
    "th,td{border:1px solid #999;padding:0.2em;text-align:left;vertical-align:top;overflow-wrap:anywhere;}"
    "th{background:#ddd;}"
    "tr:nth-child(even) td{background:#f4f4f4;}";

// The share of the width each column takes, after what its field holds at most: name 20 characters,
// phone 12, local 3, baud 5, hours 25, system 8.
constexpr char ColumnWidths[] =
    "<colgroup><col style=\"width:24%\"><col style=\"width:18%\"><col style=\"width:8%\">"
    "<col style=\"width:10%\"><col style=\"width:27%\"><col style=\"width:13%\"></colgroup>\n";

}  // namespace

bool NeedsFormulaGuard(const std::string& field) {
  if (field.empty()) return false;
  if (StartsFormula(field[0])) return true;
  // The import takes one ' off when the rest would itself need a guard. So '=1 must go out as ''=1
  // to come back whole, and a field that starts with two goes out with three. A field like 'x
  // needs none, as the import leaves it alone.
  return field[0] == '\'' && field.size() > 1 && (StartsFormula(field[1]) || field[1] == '\'');
}

std::string CsvExport(const std::vector<Fields>& entries) {
  std::string out;
  // The import knows this form by exactly these names in this order; a change here has to be made
  // there too.
  AppendCsvRow(out, {std::begin(FieldNames), std::end(FieldNames)});
  for (const Fields& entry : entries) AppendCsvRow(out, Values(entry));
  return out;
}

std::string JsonExport(const std::vector<Fields>& entries) {
  std::string out = "[";
  for (size_t n = 0; n < entries.size(); n++) {
    // The comma goes before each entry but the first, so none is left hanging at the end; no
    // entries give an empty array.
    out.append(n ? ",\n {" : "\n {");
    std::vector<std::string_view> values = Values(entries[n]);
    for (size_t i = 0; i < values.size(); i++)
      out.append(i ? ", " : "").append(JsonString(FieldNames[i])).append(": ").append(JsonString(values[i]));
    out.append("}");
  }
  return out + "\n]\n";
}

std::string HtmlExport(const std::vector<Fields>& entries, long long date) {
  // The title is kept as plain text and escaped where it is put into the page, once for the title
  // and once for the heading.
  std::string title = "Board telephone numbers: " + std::to_string(entries.size()) +
                      (entries.size() == 1 ? " entry, " : " entries, ") + Day(date);
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      HtmlText(title) + "</title>\n<style>" + PageStyle + "</style>\n</head>\n<body>\n<h1>" + HtmlText(title) +
      "</h1>\n<table>\n" + ColumnWidths + "<thead><tr>";
  for (const char* name : FieldNames) out.append("<th>").append(name).append("</th>");
  out.append("</tr></thead>\n<tbody>\n");
  for (const Fields& entry : entries) {
    out.append("<tr>");
    for (std::string_view value : Values(entry)) out.append("<td>").append(HtmlText(value)).append("</td>");
    out.append("</tr>\n");
  }
  return out + "</tbody>\n</table>\n</body>\n</html>\n";
}

int RunExport(Words& words) {
  std::string form = words.TakeValue("--export").value_or("");
  // Stays null for html, whose writer also needs a date and so does not fit this pointer.
  std::string (*write)(const std::vector<Fields>&) = nullptr;
  if (form == "csv") write = CsvExport;
  else if (form == "json") write = JsonExport;
  else if (form != "html") {
    std::fprintf(stderr, "--export: csv, json or html, not \"%s\"\n", Shown(form).c_str());
    return WrongWords;
  }
  words.ReadAsDoor();
  std::vector<Fields> entries;
  // Without a PHONE.LST the list stays empty, and the output is that of a directory with no
  // entries: for CSV, the header row alone.
  ForEachEntry([&](const DirectoryEntry& entry) { entries.push_back(ShownFields(entry)); });
  std::string out = write ? write(entries) : HtmlExport(entries, PageDate());
  // Standard output may be buffered, so a full disk can show only at the flush; both must succeed
  // for status 0.
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace sysop
