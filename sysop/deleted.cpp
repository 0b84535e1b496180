// The commands on PHONE.DEL; see deleted.h. The files are reached through the platform's file calls,
// as the door reaches them (the links rule, the errors as DOS numbers, the lock on PHONE.LCK); a file
// call that fails ends the command with the door's run-time report.
#include "sysop/deleted.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime_error.h"
#include "phonedir/deleted_file.h"
#include "phonedir/directory_file.h"
#include "phonedir/main.h"
#include "platform/platform.h"
#include "platform/posix/cp437.h"
#include "sysop/append.h"
#include "sysop/commands.h"
#include "sysop/deleted_records.h"
#include "sysop/shown.h"
#include "sysop/words.h"

namespace sysop {
namespace {

using platform::FileHandle;
using platform::FileOffset;

// Lists, restores and forgets the records of deleted lines kept in PHONE.DEL. The two commands
// that write hold the nodes' lock, taken through Directory, from before they read the files until
// their last write, because the record numbers and the choice of records rest on what was read. A
// restore appends to PHONE.LST first and marks PHONE.DEL second; forgetting writes the kept
// records to a work file and renames it over PHONE.DEL. Directory and Deleted are shared by the
// functions here, so one command runs at a time.
constexpr char WorkName[] = "TEMP.del";

// The file of handle from its first byte to its end.
std::string ReadAll(FileHandle handle, const char* where) {
  // Starts from the first byte wherever the handle stood before.
  CheckIo(platform::FileSeek(handle, 0), where);
  std::string bytes;
  std::vector<uint8_t> block(platform::FileBlockSize);
  for (;;) {
    platform::ByteCount got = 0;
    CheckIo(platform::FileRead(handle, block.data(), platform::FileBlockSize, &got), where);
    // A read of no bytes marks the end; a block that comes back partly filled is appended and the
    // loop goes on.
    if (got == 0) return bytes;
    bytes.append(reinterpret_cast<const char*>(block.data()), got);
  }
}

// A line of PHONE.LST for the terminal: escaped, and its CP437 letters as UTF-8.
std::string ShownLine(const std::string& line) {
  std::string out;
  // Escaping comes first, on the CP437 bytes; turned round, it would work on the bytes of the
  // UTF-8 letters. One CP437 character takes at most three bytes in UTF-8.
  for (char c : Shown(line)) {
    uint8_t bytes[3];
    out.append(reinterpret_cast<const char*>(bytes), posix::Cp437ToUtf8(static_cast<uint8_t>(c), bytes));
  }
  return out;
}

// A header as the door wrote it, its names escaped already: only a control byte put there by hand is.
std::string ShownHeader(const std::string& header) {
  std::string out;
  // The mask picks out the bytes 0x80 to 0x9F: 0x9B & 0xE0 is 0x80, while 0xE1 & 0xE0 is 0xE0.
  // Other characters pass as they are, so that escapes already in the header are not escaped
  // twice.
  for (char c : header) out += IsControlByte(static_cast<uint8_t>(c)) || (c & 0xE0) == 0x80 ? Shown(std::string(1, c)) : std::string(1, c);
  return out;
}

std::string Now() {
  platform::LocalTime now = platform::Now();
  char text[48];
  // The year comes in two parts, 20 and 31 making "2031". With fixed widths from year to second,
  // these texts sort as the times do, which RunForgetBefore relies on.
  std::snprintf(text, sizeof text, "%02u%02u-%02u-%02u %02u:%02u:%02u", now.part[0], now.part[1], now.part[2],
                now.part[3], now.part[4], now.part[5], now.part[6]);
  return text;
}

// PHONE.LST under the nodes' lock, as an add or a delete holds it; made empty when it is missing,
// as the first add makes it.
TextFile Directory;

// The bytes are read after the lock is taken, so no add or delete of a node falls between the
// reading and what the caller then writes. The caller has to call Unlock before it returns.
std::string LockAndReadDirectory() {
  OpenDirectoryForAppending(Directory);
  LockDirectory(Directory, OpenDirectoryForAppending);
  return ReadAll(Directory.handle, "reading PHONE.LST");
}

void Unlock() {
  UnlockDirectory();
  (void)TextClose(Directory);
}

// PHONE.DEL beside it, open for reading and writing; nullopt when there is none.
struct DeletedFile {
  // Stays open for the caller, who closes it.
  FileHandle handle;
  FilePath path;
  std::string bytes;
};

// Its handle, read by the line ends the nodes write it with, for an append.
TextFile Deleted;

std::optional<DeletedFile> OpenDeletedFile() {
  DeletedFile file;
  CheckIo(PathBesideDirectory(DeletedFileName, file.path), "opening PHONE.DEL");
  uint16_t error = platform::FileOpenReadWrite(file.path.text, &file.handle);
  // A missing PHONE.DEL is an ordinary case, left to the caller; any other error ends the command
  // in CheckIo.
  if (error == platform::ErrFileNotFound) return std::nullopt;
  CheckIo(error, "opening PHONE.DEL");
  file.bytes = ReadAll(file.handle, "reading PHONE.DEL");
  return file;
}

std::string StateText(const std::vector<DeletedRecord>& records, size_t index, const std::vector<std::string>& phoneList) {
  DeleteState state = StateOf(records, index, phoneList);
  switch (state.is) {
    case DeleteState::Is::Restored:
      // Shows the rest from its "by" on: "record 3 by ANN" gives "by ANN". Without " by " in it,
      // npos + 1 wraps to 0 and the whole rest is shown.
      return "restored as record " + std::to_string(state.restoredBy->number) + ", " + state.restoredBy->when + " " +
             ShownHeader(state.restoredBy->rest.substr(state.restoredBy->rest.find(" by ") + 1));
    case DeleteState::Is::NotDone:
      return state.retriedBy ? "not done: record " + std::to_string(state.retriedBy->number) + " holds its lines"
                             : "not done: its lines are still in PHONE.LST";
    case DeleteState::Is::Done:
      break;
  }
  return "can be restored";
}

void Show(const std::vector<DeletedRecord>& records, size_t index, const std::vector<std::string>& phoneList) {
  const DeletedRecord& record = records[index];
  std::printf("%s\n", ShownHeader(HeaderLine(record)).c_str());
  if (record.kind != DeletedRecord::Kind::Deleted) return;
  std::printf("  %zu line%s, %s\n", record.lines.size(), record.lines.size() == 1 ? "" : "s",
              StateText(records, index, phoneList).c_str());
  for (const std::string& line : record.lines) std::printf("    %s\n", ShownLine(line).c_str());
}

// The deletes named, each one that can be restored; nullopt, with the reason said, when one cannot.
std::optional<std::vector<const DeletedRecord*>> Restorable(const std::vector<DeletedRecord>& records,
                                                            const std::vector<std::string>& numbers,
                                                            const std::vector<std::string>& phoneList) {
  // The pointers lead into records, so the caller must keep that vector unchanged for as long as
  // it uses them.
  std::vector<const DeletedRecord*> chosen;
  for (const std::string& number : numbers) {
    auto found = std::find_if(records.begin(), records.end(), [&](const DeletedRecord& record) {
      // Compared as text, so "007" does not find record 7.
      return record.kind == DeletedRecord::Kind::Deleted && std::to_string(record.number) == number;
    });
    const char* refusal = nullptr;
    if (found == records.end()) {
      refusal = "there is no deleted record %s\n";
    } else if (std::find(chosen.begin(), chosen.end(), &*found) != chosen.end()) {
      refusal = "record %s is named twice\n";
    } else {
      switch (StateOf(records, static_cast<size_t>(found - records.begin()), phoneList).is) {
        case DeleteState::Is::Restored: refusal = "record %s is restored already\n"; break;
        case DeleteState::Is::NotDone: refusal = "record %s was not done: its lines were never removed\n"; break;
        case DeleteState::Is::Done: chosen.push_back(&*found); break;
      }
    }
    if (refusal) {
      // The refusal is the format itself, one of the literals above, each with a single %s for the
      // number. The first refusal drops the whole request, so a restore is all or nothing.
      std::fprintf(stderr, refusal, Shown(number).c_str());
      return std::nullopt;
    }
  }
  return chosen;
}

}  // namespace

int RunDeleted(Words& words) {
  if (!words.TakeFlag("--deleted")) return WrongWords;
  words.ReadAsDoor();
  std::vector<std::string> phoneList;
  std::vector<DeletedRecord> records;
  // Unlike the open for appending, this is not the one that makes a missing PHONE.LST, as a
  // listing has no need of it. When it returns false no lock is taken and phoneList stays empty.
  if (OpenDirectoryForChange(Directory)) {
    LockDirectory(Directory, OpenDirectoryForChange);
    phoneList = DataLines(ReadAll(Directory.handle, "reading PHONE.LST"));
  }
  if (std::optional<DeletedFile> file = OpenDeletedFile()) {
    records = ReadDeletedRecords(file->bytes);
    (void)platform::FileClose(file->handle);
  }
  if (Directory.open) Unlock();
  if (records.empty()) std::printf("No deleted entries are kept in PHONE.DEL.\n");
  // Shows the last record of the file first. The test comes before the decrement, so an empty list
  // makes no round and the unsigned index is not used after it wraps.
  for (size_t i = records.size(); i-- > 0;) Show(records, i, phoneList);
  return 0;
}

int RunRestore(Words& words) {
  std::optional<std::string> first = words.TakeValue("--restore");
  std::vector<std::string> numbers = words.TakeNumbers();
  if (!first || first->empty() || first->find_first_not_of("0123456789") != std::string::npos) return WrongWords;
  numbers.insert(numbers.begin(), *first);
  words.ReadAsDoor();
  std::string phoneBytes = LockAndReadDirectory();
  std::optional<DeletedFile> file = OpenDeletedFile();
  // Without a PHONE.DEL the records are empty and Restorable refuses the first number, so file
  // holds a value wherever it is used below.
  std::vector<DeletedRecord> records = file ? ReadDeletedRecords(file->bytes) : std::vector<DeletedRecord>{};
  std::optional<std::vector<const DeletedRecord*>> chosen = Restorable(records, numbers, DataLines(phoneBytes));
  if (!chosen) {
    Unlock();
    return 1;
  }
  // These views point into the strings of records, which must stay alive until the append is done.
  std::vector<std::string_view> lines;
  std::vector<std::string> marks;
  // The marks are numbered on from the records read under the lock: when NextNumber gives 8, two
  // restores write marks 8 and 9.
  uint32_t next = NextNumber(records);
  for (const DeletedRecord* record : *chosen) {
    lines.insert(lines.end(), record->lines.begin(), record->lines.end());
    marks.push_back("restored " + std::to_string(next++) + " " + Now() + " record " + std::to_string(record->number) +
                    " by " + Shown(UserName()));
  }
  Appended toDirectory, toDeleted;
  // The lines go in before the marks. If the marks then fail, PutBack takes the lines out again
  // while the lock is still held; otherwise they would be back in PHONE.LST with their records
  // unmarked.
  CheckIo(AppendLines(Directory, DirectoryPath.text, lines, &toDirectory), "writing PHONE.LST");
  TextAdopt(Deleted, file->handle, LineEnds::CrOrLf);
  if (uint16_t error = AppendLines(Deleted, file->path.text, std::vector<std::string_view>(marks.begin(), marks.end()), &toDeleted)) {
    PutBack(toDirectory);
    RuntimeError(error, "writing PHONE.DEL");
  }
  (void)platform::FileClose(file->handle);
  Unlock();
  for (const DeletedRecord* record : *chosen)
    std::printf("record %u: %zu line%s back in PHONE.LST\n", record->number, record->lines.size(),
                record->lines.size() == 1 ? "" : "s");
  return 0;
}

int RunForgetBefore(Words& words) {
  std::optional<std::string> day = words.TakeValue("--forget-before");
  if (!day || !IsDay(*day)) return WrongWords;
  words.ReadAsDoor();
  LockAndReadDirectory();
  std::optional<DeletedFile> file = OpenDeletedFile();
  if (!file) {
    Unlock();
    std::printf("No deleted entries are kept in PHONE.DEL.\n");
    return 0;
  }
  std::vector<DeletedRecord> records = ReadDeletedRecords(file->bytes);
  // A record without a date is kept; a restore's mark goes with the delete it names.
  auto old = [&](const DeletedRecord& record) { return !record.when.empty() && record.when < *day; };
  // Gathered in a pass of its own, since a restore's mark is judged by the number of its delete.
  // The days compare as text: for 2031-02-01 a record of "2031-01-31 23:59:59" is old, and one of
  // "2031-02-01 00:00:00" is longer than the day and so not less.
  std::vector<uint32_t> forgotten;
  for (const DeletedRecord& record : records)
    if (record.kind != DeletedRecord::Kind::Restored && old(record)) forgotten.push_back(record.number);
  // A mark goes with the delete it names, whatever its own date. If no record has that number any
  // more, the mark goes by its own date.
  auto goes = [&](const DeletedRecord& record) {
    uint32_t number = record.kind == DeletedRecord::Kind::Restored ? record.target : record.number;
    return std::find(forgotten.begin(), forgotten.end(), number) != forgotten.end() ||
           (record.kind == DeletedRecord::Kind::Restored && old(record) &&
            std::none_of(records.begin(), records.end(), [&](const DeletedRecord& other) { return other.number == record.target; }));
  };
  std::string kept;
  size_t dropped = 0;
  for (const DeletedRecord& record : records) {
    if (goes(record)) {
      dropped++;
      continue;
    }
    kept += HeaderLine(record) + "\r\n";
    for (const std::string& line : record.lines) kept += line + "\r\n";
  }
  // The numbers go on from the last, forgotten or not.
  kept += "forgotten " + std::to_string(NextNumber(records)) + " " + Now() + " before " + *day + " by " + Shown(UserName()) + "\r\n";
  FilePath work;
  CheckIo(PathBesideDirectory(WorkName, work), "creating TEMP.del");
  // A TEMP.del left by a run that was cut short is removed before the new one is made; finding
  // none is the usual case.
  uint16_t stale = platform::FileDelete(work.text);
  if (stale != platform::ErrFileNotFound) CheckIo(stale, "creating TEMP.del");
  FileHandle handle;
  CheckIo(platform::FileCreateNew(work.text, &handle), "creating TEMP.del");
  // Each step runs only while there is no error, so the first one is the one reported. The close
  // runs in any case, and its error counts when nothing failed before it.
  uint16_t error = platform::FileShareLike(handle, file->path.text);
  if (!error) error = WriteAll(handle, kept);
  // The contents are forced to disk before the rename, so that PHONE.DEL does not come to name a
  // file whose bytes were not yet written.
  if (!error) error = platform::FileSync(handle);
  uint16_t closing = platform::FileClose(handle);
  if (!error) error = closing;
  if (!error) error = TextCheckSize(work.text, kept.size());
  (void)platform::FileClose(file->handle);
  // Until this rename the old PHONE.DEL stands untouched, so a failure in an earlier step loses no
  // record.
  if (!error) error = platform::FileRename(work.text, file->path.text);
  if (error) {
    (void)platform::FileDelete(work.text);
    RuntimeError(error, "replacing PHONE.DEL");
  }
  Unlock();
  // Counts the marks of restores that went as well as the deletes.
  std::printf("%zu record%s forgotten\n", dropped, dropped == 1 ? "" : "s");
  return 0;
}

}  // namespace sysop
