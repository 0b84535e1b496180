// The record of deleted lines; see deleted_file.h.
#include "phonedir/deleted_file.h"

#include "base/runtime_error.h"
#include "phonedir/directory_file.h"
#include "phonedir/record_text.h"
#include "platform/platform.h"

namespace {

constinit TextFile Deleted;
constinit FilePath DeletedPath;
// Where the file's data ended before this delete's record, which may be taken back while the file is
// open.
constinit platform::FileOffset RecordStart = 0;
constinit uint32_t Number = 0;
constinit uint16_t Lines = 0;

void Put(const char* text, uint16_t length) {
  CheckDelete(TextWrite(Deleted, reinterpret_cast<const uint8_t*>(text), length), "writing PHONE.DEL");
}

// A header begins with a small letter, which no removed line does: its name was up-cased. Its number
// follows the first word; a header without one has the number after the one before it.
uint32_t LastNumber() {
  uint32_t last = 0;
  for (;;) {
    bool atEnd = false;
    CheckIo(TextAtEnd(Deleted, &atEnd), "reading PHONE.DEL");
    if (atEnd) return last;
    uint8_t line[16];
    uint16_t length = 0;
    CheckIo(TextReadLine(Deleted, line, sizeof line, &length), "reading PHONE.DEL");
    if (length == 0 || line[0] < 'a' || line[0] > 'z') continue;
    uint16_t i = 0;
    while (i < length && line[i] != ' ') i++;
    uint32_t n = 0;
    bool digits = false;
    for (; ++i < length && line[i] >= '0' && line[i] <= '9'; digits = true) n = n * 10 + (line[i] - '0');
    last = digits && (i == length || line[i] == ' ') ? n : last + 1;
  }
}

// A record cut short by a crash is ended first, so that this one begins on a line of its own.
void PutHeader(bool lineOpen) {
  char text[48 + WhoRoom];
  char* at = PutText(text, &"\r\ndeleted"[lineOpen ? 0 : 2]);
  if constexpr (platform::NumbersDeletedRecords) {
    *at++ = ' ';
    at = PutNumber(at, Number);
  }
  platform::LocalTime now = platform::Now();
  for (uint8_t i = 0; i < platform::LocalTime::Parts; i++) {
    if (char separator = " \0-- ::"[i]) *at++ = separator;
    *at++ = static_cast<char>('0' + now.part[i] / 10);
    *at++ = static_cast<char>('0' + now.part[i] % 10);
  }
  at = PutText(PutWho(PutText(at, " ")), "\r\n");
  Put(text, static_cast<uint16_t>(at - text));
}

// Opened under the delete's lock, which every node takes before it writes here.
void BeginRecord() {
  platform::FileHandle handle = 0;
  CheckIo(OpenBesideDirectory(DeletedFileName, DeletedPath, &handle), "writing PHONE.DEL");
  if constexpr (platform::NumbersDeletedRecords) {
    TextAdopt(Deleted, handle, LineEnds::CrOrLf);
    Number = LastNumber() + 1;
  }
  bool lineOpen = false;
  CheckIo(TextWriteAtDataEnd(Deleted, handle, &RecordStart, &lineOpen), "writing PHONE.DEL");
  PutHeader(lineOpen);
}

}  // namespace

// Each delete begins with no record of its own open.
void ResetDeletedRecord() {
  Deleted.open = false;
  Lines = 0;
}

TextFile& DeletedLinesFile() {
  if (!Deleted.open) BeginRecord();
  if constexpr (platform::KeepsChangeLog) Lines++;
  return Deleted;
}

void CheckDelete(uint16_t error, const char* where) {
  if (!error) return;
  // All that is left to try: the report names the first failure.
  if (Deleted.open) (void)TextCutBack(Deleted, RecordStart);
  RuntimeError(error, where);
}

void DropDeletedRecord() {
  if (Deleted.open) {
    (void)TextCutBack(Deleted, RecordStart);
    (void)TextClose(Deleted);
  }
  Lines = 0;
}

void SaveDeletedRecord() {
  if (!Deleted.open) return;
  uint16_t error = TextSync(Deleted);
  if (!error) error = TextCheckWritten(Deleted, DeletedPath.text);
  CheckDelete(error, "writing PHONE.DEL");
}

// The record was seen whole on the disk before the replace: a close that fails now undoes nothing.
void CloseDeletedRecord() { (void)TextClose(Deleted); }

uint32_t DeletedRecordNumber() { return Lines ? Number : 0; }
uint16_t DeletedLineCount() { return Lines; }
