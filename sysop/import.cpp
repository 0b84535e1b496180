// The import; see import.h.
#include "sysop/import.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "base/runtime_error.h"
#include "phonedir/add_entry.h"
#include "phonedir/directory_file.h"
#include "phonedir/main.h"
#include "platform/posix/cp437.h"
#include "sysop/append.h"
#include "sysop/commands.h"
#include "sysop/directory.h"
#include "sysop/export.h"
#include "sysop/shown.h"
#include "sysop/words.h"

namespace sysop {
namespace {

constexpr std::string_view ExportHeader[] = {"name", "phone", "local", "baud", "hours", "system"};
constexpr std::string_view PlainHeader[] = {"name", "phone", "baud", "hours", "system"};

template <size_t N>
bool IsHeader(const std::vector<std::string>& fields, const std::string_view (&names)[N]) {
  return fields.size() == N && std::equal(fields.begin(), fields.end(), names);
}

// The next character of UTF-8 text from at on; false when the bytes there are not UTF-8.
bool NextCharacter(std::string_view text, size_t& at, uint32_t* code) {
  unsigned char lead = static_cast<unsigned char>(text[at++]);
  int more = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2 : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
  if (more < 0) return false;
  *code = more == 0 ? lead : lead & (0x3F >> more);
  for (int i = 0; i < more; i++) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return false;
    *code = *code << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return true;
}

// A field's text in code page 437, as a caller would have typed it; why not, when it cannot be.
std::string ToCp437(std::string_view field, std::string* bytes) {
  for (size_t at = 0; at < field.size();) {
    uint32_t code = 0;
    uint8_t c = 0;
    if (!NextCharacter(field, at, &code)) return "its text is not UTF-8";
    if (!posix::CharacterToCp437(code, &c)) {
      char why[64];
      std::snprintf(why, sizeof why, "code page 437 has no U+%04X", static_cast<unsigned>(code));
      return why;
    }
    if (IsControlByte(c)) return "it holds a control character";
    bytes->push_back(static_cast<char>(c));
  }
  return "";
}

// The export's guard against spreadsheet formulas comes off again.
std::string_view WithoutFormulaGuard(std::string_view field) {
  if (field.size() > 1 && field[0] == '\'' && NeedsFormulaGuard(std::string(field.substr(1)))) return field.substr(1);
  return field;
}

struct Column {
  const char* name;
  uint16_t width;
};

// The answer an add would have been given for a field, or why it cannot be one.
std::string Answer(std::string_view field, Column column, AnswerLine* answer) {
  std::string bytes;
  std::string why = ToCp437(WithoutFormulaGuard(field), &bytes);
  if (why.empty() && bytes.size() > column.width)
    why = "longer than its " + std::to_string(column.width) + " characters";
  if (!why.empty()) return std::string(column.name) + ": " + why;
  *answer = AnswerLine(bytes.data(), static_cast<uint16_t>(bytes.size()));
  return "";
}

// A local number's "*" and the blanks after it, in the plain form.
bool TakeLocalMark(std::string& phone) {
  if (phone.empty() || phone[0] != '*') return false;
  size_t digits = phone.find_first_not_of(' ', 1);
  phone.erase(0, digits == std::string::npos ? phone.size() : digits);
  return true;
}

// Takes out of lines those whose number PHONE.LST holds now or an earlier line holds; how many.
size_t SkipKnownNumbers(std::vector<DirectoryLine>& lines) {
  std::unordered_set<uint64_t> numbers;
  ForEachEntry([&](const DirectoryEntry& entry) {
    if (auto key = PhoneNumberKey(entry.Phone)) numbers.insert(*key);
  });
  size_t before = lines.size();
  std::erase_if(lines, [&](const DirectoryLine& line) {
    auto key = PhoneNumberKey(SplitEntryLine(line).Phone);
    return key && !numbers.insert(*key).second;
  });
  return before - lines.size();
}

// Under the lock, so that no add comes between the numbers read and the lines written.
size_t StoreImport(std::vector<DirectoryLine>& lines) {
  TextFile file;
  OpenDirectoryForAppending(file);
  LockDirectory(file, OpenDirectoryForAppending);
  size_t skipped = SkipKnownNumbers(lines);
  std::vector<std::string_view> views;
  views.reserve(lines.size());
  for (const DirectoryLine& line : lines) views.emplace_back(reinterpret_cast<const char*>(line.chars), line.Length());
  Appended done;
  CheckIo(AppendLines(file, DirectoryPath.text, views, &done), "writing PHONE.LST");
  UnlockDirectory();
  CloseDirectory(file);
  return skipped;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  text->resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(text->data(), static_cast<std::streamsize>(text->size()));
  return in.good() || in.eof();
}

// The rows of the file in the stored form, each refusal told. The form is the header's: the
// export's, or the plain one with a header of its own or none.
struct Rows {
  std::vector<DirectoryLine> lines;
  size_t refused = 0;
};

bool StoredRows(const std::string& path, std::string_view text, Rows* rows) {
  bool first = true, exportForm = false;
  size_t line = 0;
  // A row a line, as a rule: one allocation, not the doublings of a growing vector.
  rows->lines.reserve(std::count(text.begin(), text.end(), '\n') + 1);
  bool read = ReadCsv(
      text,
      [&](const CsvRow& row) {
        if (first) {
          first = false;
          exportForm = IsHeader(row.fields, ExportHeader);
          if (exportForm || IsHeader(row.fields, PlainHeader)) return;
        }
        StoredRow stored = StoreRow(row.fields, exportForm);
        if (stored.refusal.empty()) return rows->lines.push_back(stored.line);
        std::fprintf(stderr, "%s line %zu: refused: %s\n", Shown(path).c_str(), row.line, Shown(stored.refusal).c_str());
        rows->refused++;
      },
      &line);
  if (!read) {
    std::fprintf(stderr, "%s line %zu: refused: a quoted field is never closed\n", Shown(path).c_str(), line);
    rows->refused++;
  }
  return rows->refused == 0;
}

}  // namespace

StoredRow StoreRow(const std::vector<std::string>& fields, bool exportForm) {
  size_t count = exportForm ? 6 : 5;
  if (fields.size() != count) return {.line = {}, .refusal = std::to_string(count) + " fields wanted, not " + std::to_string(fields.size())};
  std::string phone = fields[1];
  bool local;
  if (exportForm) {
    const std::string& mark = fields[2];
    if (mark != "yes" && mark != "no") return {.line = {}, .refusal = "local: yes or no, not \"" + mark + "\""};
    local = mark == "yes";
  } else {
    local = TakeLocalMark(phone);
  }
  const std::string& baud = fields[exportForm ? 3 : 2];
  const std::string& hours = fields[exportForm ? 4 : 3];
  const std::string& system = fields[exportForm ? 5 : 4];
  AnswerLine name, number, speed, days, type;
  std::string why = Answer(fields[0], {"name", 20}, &name);
  if (why.empty()) why = Answer(phone, {"phone", static_cast<uint16_t>(local ? 8 : 12)}, &number);
  if (why.empty()) why = Answer(baud, {"baud", 5}, &speed);
  if (why.empty()) why = Answer(hours, {"hours", 25}, &days);
  if (why.empty()) why = Answer(system, {"system", 8}, &type);
  DirectoryEntry entry;
  if (why.empty() && !StorePhone(local, number, entry.Phone))
    why = local ? "phone: a local number has 8 characters (xxx-xxxx)" : "phone: a number has 12 characters (xxx-xxx-xxxx)";
  if (!why.empty()) return {.line = {}, .refusal = why};
  entry.Name = StoredName(name);
  entry.Baud = StoredBaud(speed);
  entry.Hours = StoredHours(days);
  entry.System = StoredSystem(type);
  return {.line = ComposeEntryLine(entry), .refusal = ""};
}

std::optional<uint64_t> PhoneNumberKey(const BoundedText<12>& phone) {
  // A 1 before the digits keeps their count: 0555 is not 555.
  uint64_t key = 1;
  bool any = false;
  for (uint16_t i = 0; i < phone.Length(); i++)
    if (phone[i] >= '0' && phone[i] <= '9') {
      key = key * 10 + (phone[i] - '0');
      any = true;
    }
  return any ? std::optional<uint64_t>(key) : std::nullopt;
}

int RunImport(Words& words) {
  std::string path = words.TakeValue("--import").value_or("");
  bool dryRun = words.TakeFlag("--dry-run");
  if (path.empty()) {
    std::fprintf(stderr, "--import needs the CSV file to read\n");
    return WrongWords;
  }
  words.ReadAsDoor();
  std::string text;
  if (!ReadWholeFile(path, &text)) {
    std::fprintf(stderr, "--import: cannot read %s\n", Shown(path).c_str());
    return 1;
  }
  // A byte-order mark, as spreadsheets put before their UTF-8.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  Rows rows;
  bool stored = StoredRows(path, text, &rows);
  std::string().swap(text);  // its memory goes back before the numbers are gathered
  if (!stored) {
    std::printf("%s: nothing stored, %zu of %zu rows refused\n", Shown(path).c_str(), rows.refused,
                rows.refused + rows.lines.size());
    return 1;
  }
  std::vector<DirectoryLine>& lines = rows.lines;
  // A file of no rows changes nothing, not even a PHONE.LST that is not there yet.
  size_t skipped = dryRun || lines.empty() ? SkipKnownNumbers(lines) : StoreImport(lines);
  std::printf("%s: %s %zu, skipped %zu (number already there), refused 0, in %s\n", Shown(path).c_str(),
              dryRun ? "would store" : "stored", lines.size(), skipped, Shown(DirectoryPath.text).c_str());
  return 0;
}

}  // namespace sysop
