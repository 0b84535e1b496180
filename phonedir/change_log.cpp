// The change log; see change_log.h. Nothing of it is built where the platform keeps none.
#include "phonedir/change_log.h"

#include "base/sysop_text.h"
#include "door/caller_link.h"
#include "door/drop_file.h"
#include "phonedir/deleted_file.h"
#include "phonedir/record_text.h"
#include "platform/platform.h"

namespace {

// Escaping may make four characters of one byte, so 255 bytes take up to 1020; the 64 covers the
// fixed words, the numbers and the closing NUL.
constexpr uint16_t Room = 4 * 255 + WhoRoom + 64;

// Returns where the next piece goes. The bound given is the worst case for count bytes, not the
// space left, so the caller's buffer must have that much.
char* PutEscaped(char* at, const uint8_t* bytes, uint16_t count) { return at + EscapeText(bytes, count, at, 4 * count + 1); }

void Record(const char* text, char* end) {
  *end = '\0';
  platform::RecordChange(text);
}

}  // namespace

void LogCallStart() {
  if constexpr (platform::KeepsChangeLog) {
    char text[Room];
    char* at = PutWho(PutText(text, "call start: "));
    const char* drop = DropFileInUse();
    // Only the file's name is logged, without its folder.
    drop += platform::FolderLength(drop);
    uint16_t length = 0;
    while (drop[length] && length < 255) length++;
    at = PutEscaped(PutText(at, ", "), reinterpret_cast<const uint8_t*>(drop), length);
    at = PutText(at, Settings.LocalFlag ? ", local, " : ", remote, ");
    // The cast keeps speeds above 32767 positive: a stored -27136 prints as 38400.
    at = PutText(PutNumber(at, static_cast<Decimal>(static_cast<uint16_t>(Settings.BaudRate))), " baud");
    Record(text, PutText(at, Settings.AnsiFlag ? ", ANSI" : ", no ANSI"));
    platform::SayHowTheCallEnds("the caller left at the menu");
  }
}

void LogAdd(const DirectoryLine& line) {
  if constexpr (platform::KeepsChangeLog) {
    char text[Room];
    Record(text, PutEscaped(PutText(text, "add: "), line.chars, line.Length()));
  }
}

void LogDelete(const BoundedText<20>& name) {
  if constexpr (platform::KeepsChangeLog) {
    char text[Room];
    // The blanks that pad a name are left out; an all-blank name logs as empty.
    uint16_t length = name.Length();
    while (length > 0 && name[length - 1] == ' ') length--;
    char* at = PutEscaped(PutText(text, "delete: "), name.chars, length);
    uint16_t lines = DeletedLineCount();
    // With no line deleted, no record number is given.
    if (lines == 0) return Record(text, PutText(at, ", no line"));
    at = PutText(PutNumber(PutText(at, ", "), lines), lines == 1 ? " line, record " : " lines, record ");
    Record(text, PutNumber(at, DeletedRecordNumber()));
  }
}
