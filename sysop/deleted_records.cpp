// PHONE.DEL as records; see deleted_records.h.
#include "sysop/deleted_records.h"

#include <algorithm>
#include <map>

namespace sysop {
namespace {

// Turns the bytes of PHONE.DEL into records and works out what became of a delete. DataLines cuts
// the bytes into lines; ReadDeletedRecords starts a record at each line that begins with a
// lower-case letter and puts the lines after it under that record. ReadHeader takes such a line
// apart, and HeaderLine builds one again from the same fields. StateOf then compares a delete's
// lines with PHONE.LST and with the later records. Nothing here opens a file or keeps anything
// between calls.
bool IsHeader(const std::string& line) { return !line.empty() && line[0] >= 'a' && line[0] <= 'z'; }

bool AllDigits(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next word from at on (blanks before it passed over); at moves past it.
std::string NextWord(const std::string& line, size_t& at) {
  while (at < line.size() && line[at] == ' ') at++;
  size_t start = at;
  while (at < line.size() && line[at] != ' ') at++;
  return line.substr(start, at - start);
}


// "WORD [NUMBER] [DATE TIME] REST", numbered after previous when it holds no number of its own.
DeletedRecord ReadHeader(const std::string& line, uint32_t previous) {
  DeletedRecord record;
  size_t at = 0;
  record.word = NextWord(line, at);
  size_t afterWord = at;
  std::string word = NextWord(line, at);
  // Nine digits at most, so neither std::stoul nor the cast to uint32_t can overflow. A longer run
  // of digits is no number and stays in the text that follows.
  record.numbered = AllDigits(word) && word.size() <= 9;
  record.number = record.numbered ? static_cast<uint32_t>(std::stoul(word)) : previous + 1;
  // The word was no number, so it is read again as the date or the start of the rest.
  if (!record.numbered) at = afterWord;
  size_t beforeDate = at;
  std::string date = NextWord(line, at);
  if (IsDay(date)) {
    record.when = date + " " + NextWord(line, at);
  } else {
    at = beforeDate;
  }
  while (at < line.size() && line[at] == ' ') at++;
  record.rest = line.substr(at);
  if (record.word == "deleted") record.kind = DeletedRecord::Kind::Deleted;
  if (record.word == "forgotten") record.kind = DeletedRecord::Kind::Forgotten;
  // A "restored" header counts only when its rest starts with "record N": "restored 18 2001-02-03
  // 10:00:00 record 17 by root" has number 18 and target 17. Otherwise the kind stays Other, and
  // StateOf passes over it.
  if (record.word == "restored") {
    size_t from = 0;
    std::string restoredWord = NextWord(record.rest, from), target = NextWord(record.rest, from);
    if (restoredWord == "record" && AllDigits(target) && target.size() <= 9) {
      record.kind = DeletedRecord::Kind::Restored;
      record.target = static_cast<uint32_t>(std::stoul(target));
    }
  }
  return record;
}

// Whether the pool holds every line (as often as they come); the last line may be the start of one
// only, as a crash while it was written leaves it.
bool Holds(std::map<std::string, int> pool, const std::vector<std::string>& lines) {
  for (size_t i = 0; i < lines.size(); i++) {
    auto found = pool.find(lines[i]);
    // Only the last line may match by its beginning: a final "ABC" is held by a pool line "ABC
    // BOARD" that is not used up yet.
    if (found == pool.end() && i + 1 == lines.size())
      found = std::find_if(pool.begin(), pool.end(),
                           [&](const auto& entry) { return entry.second > 0 && entry.first.starts_with(lines[i]); });
    if (found == pool.end() || found->second == 0) return false;
    // Each match uses up one copy, so two equal lines need two in the pool. The pool is passed by
    // value, and the caller's stays whole.
    found->second--;
  }
  // No lines at all are held by any pool, so a delete with nothing under its header comes out as
  // not done unless a later record restored it.
  return true;
}

std::map<std::string, int> Pool(const std::vector<std::string>& lines) {
  std::map<std::string, int> pool;
  for (const std::string& line : lines) pool[line]++;
  return pool;
}

}  // namespace

bool IsDay(const std::string& word) {
  if (word.size() != 10 || word[4] != '-' || word[7] != '-') return false;
  // Checked before std::stoi, which would throw on a word without digits.
  if (!AllDigits(word.substr(0, 4) + word.substr(5, 2) + word.substr(8, 2))) return false;
  int month = std::stoi(word.substr(5, 2)), day = std::stoi(word.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

std::vector<std::string> DataLines(const std::string& bytes) {
  std::string data = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find_first_of("\r\n", at);
    if (end == std::string::npos) end = data.size();
    lines.push_back(data.substr(at, end - at));
    // CR LF is one line end, two CRs are two: "A\r\nB" gives A and B, "A\r\rB" has an empty line
    // between them.
    at = end + (end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::vector<DeletedRecord> ReadDeletedRecords(const std::string& bytes) {
  std::vector<DeletedRecord> records;
  for (const std::string& line : DataLines(bytes)) {
    if (IsHeader(line)) {
      // A first header without a number gets 1; one after record 17 gets 18.
      records.push_back(ReadHeader(line, records.empty() ? 0 : records.back().number));
    } else if (!records.empty() && !line.empty()) {
      records.back().lines.push_back(line);
    }
  }
  return records;
}

std::string HeaderLine(const DeletedRecord& record) {
  // The number is written even when the header read had none, so it no longer depends on the
  // records before it.
  std::string line = record.word + " " + std::to_string(record.number);
  if (!record.when.empty()) line += " " + record.when;
  if (!record.rest.empty()) line += " " + record.rest;
  return line;
}

uint32_t NextNumber(const std::vector<DeletedRecord>& records) { return records.empty() ? 1 : records.back().number + 1; }

// index must lie within records. The pointers in the result point into records and hold only while
// that vector is unchanged.
DeleteState StateOf(const std::vector<DeletedRecord>& records, size_t index, const std::vector<std::string>& phoneList) {
  const DeletedRecord& record = records[index];
  DeleteState state;
  // Looked for first: a restored delete has its lines in PHONE.LST again, and the test below would
  // take it for one not done.
  for (size_t later = index + 1; later < records.size(); later++) {
    const DeletedRecord& other = records[later];
    if (other.kind == DeletedRecord::Kind::Restored && other.target == record.number) {
      state.is = DeleteState::Is::Restored;
      state.restoredBy = &other;
      return state;
    }
  }
  if (Holds(Pool(phoneList), record.lines)) {
    state.is = DeleteState::Is::NotDone;
    return state;
  }
  // A later delete could take the same lines only if they were still in the list, so this one had
  // not removed them.
  for (size_t later = index + 1; later < records.size(); later++) {
    const DeletedRecord& other = records[later];
    if (other.kind == DeletedRecord::Kind::Deleted && Holds(Pool(other.lines), record.lines)) {
      state.is = DeleteState::Is::NotDone;
      state.retriedBy = &other;
      return state;
    }
  }
  return state;
}

}  // namespace sysop
