// PHONE.DEL read as records (phonedir/deleted_file.h gives its form): each header with its number, its
// date and time and its words, the lines kept under it, and what became of a delete's lines since.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace sysop {

struct DeletedRecord {
  enum class Kind { Deleted, Restored, Forgotten, Other };
  Kind kind = Kind::Other;
  uint32_t number = 0;
  bool numbered = false;  // the header holds its number (a DOS node's leaves it out)
  std::string word;       // the header's first word: "deleted", "restored", ...
  std::string when;       // "YYYY-MM-DD HH:MM:SS", or empty when the header has none
  std::string rest;       // the header after its date and time: "node 3 by SYSOP", "record 17 by root"
  uint32_t target = 0;    // the record a "restored" header names
  std::vector<std::string> lines;
};

// The records of the file's data (up to a Ctrl-Z), in file order; a line ends at CR, CR LF or a bare LF.
// Lines before the first header belong to no record and are left out.
std::vector<DeletedRecord> ReadDeletedRecords(const std::string& bytes);
// The header line of a record, without its line end.
std::string HeaderLine(const DeletedRecord& record);
// The number the next record gets: one more than the last.
uint32_t NextNumber(const std::vector<DeletedRecord>& records);

// What became of a delete's lines, as PHONE.LST and the later records show it.
struct DeleteState {
  enum class Is { Done, Restored, NotDone } is = Is::Done;
  const DeletedRecord* restoredBy = nullptr;  // the "restored" record, for Restored
  const DeletedRecord* retriedBy = nullptr;   // a later delete that took the same lines, for NotDone
};
// A delete cut short before its replace (killed, or a crash) left its lines in PHONE.LST, which still
// holds them all, or a later delete took them all again: it is not done. phoneList is PHONE.LST's data
// as lines.
DeleteState StateOf(const std::vector<DeletedRecord>& records, size_t index, const std::vector<std::string>& phoneList);

// A day as the records write it: YYYY-MM-DD, the month 01 to 12, the day 01 to 31.
bool IsDay(const std::string& word);

// The data of a text file as lines, by the rules above.
std::vector<std::string> DataLines(const std::string& bytes);

}  // namespace sysop
