// PHONE.LST for the sysop's formats; see directory.h.
#include "sysop/directory.h"

#include <string_view>

#include "base/runtime_error.h"
#include "phonedir/main.h"
#include "platform/posix/cp437.h"

namespace sysop {
namespace {

// What the listing shows for a control byte of a line edited by hand.
constexpr uint8_t StandIn = '.';

template <uint16_t N>
std::string Utf8(const BoundedText<N>& text, uint16_t from = 0) {
  std::string out;
  for (uint16_t i = from; i < text.Length(); i++) {
    uint8_t bytes[3];
    int length = posix::Cp437ToUtf8(IsControlByte(text[i]) ? StandIn : text[i], bytes);
    out.append(reinterpret_cast<const char*>(bytes), length);
  }
  return out;
}

std::string WithoutFill(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The add stores a local number as "*" and three blanks before it; a line edited by hand may have
// other blanks there.
uint16_t LocalNumberStart(const BoundedText<12>& phone) {
  if (phone.Length() >= 4 && phone[1] == ' ' && phone[2] == ' ' && phone[3] == ' ') return 4;
  uint16_t at = 1;
  while (at < phone.Length() && phone[at] == ' ') at++;
  return at;
}

}  // namespace

Fields ShownFields(const DirectoryEntry& entry) {
  bool local = entry.Phone.Length() > 0 && entry.Phone[0] == '*';
  return Fields{
      .name = WithoutFill(Utf8(entry.Name)),
      .phone = Utf8(entry.Phone, local ? LocalNumberStart(entry.Phone) : 0),
      .local = local ? "yes" : "no",
      .baud = WithoutFill(Utf8(entry.Baud)),
      .hours = WithoutFill(Utf8(entry.Hours)),
      .system = Utf8(entry.System),
  };
}

bool ForEachEntry(const std::function<void(const DirectoryEntry&)>& take) {
  TextFile file;
  if (!OpenDirectoryForReading(file)) {
    uint8_t attributes = 0;
    if (platform::FileAttributes(DirectoryPath.text, &attributes) == platform::ErrNone)
      RuntimeError(platform::ErrAccessDenied, "opening PHONE.LST");
    return false;
  }
  DirectoryLine line;
  while (!DirectoryAtEnd(file)) {
    ReadDirectoryLine(file, line);
    take(SplitEntryLine(line));
  }
  CloseDirectory(file);
  return true;
}

}  // namespace sysop
