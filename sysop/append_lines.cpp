// A run of lines appended to PHONE.LST at once; see append_lines.h.
#include "sysop/append_lines.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "phonedir/main.h"

namespace sysop {
namespace {

// A failure of the append with the put-back done: the file as it was.
uint16_t PutBack(platform::FileHandle handle, platform::FileOffset at, platform::FileOffset size, const std::string& saved,
                 uint16_t error) {
  if (platform::FileSeek(handle, at) == platform::ErrNone && !saved.empty())
    (void)platform::FileWrite(handle, reinterpret_cast<const uint8_t*>(saved.data()), static_cast<platform::ByteCount>(saved.size()));
  if (platform::FileSeek(handle, size) == platform::ErrNone) (void)platform::FileTruncate(handle);
  return error;
}

// What lies after the data (a Ctrl-Z and whatever follows it), for the put-back.
uint16_t SaveTail(platform::FileHandle handle, platform::FileOffset at, platform::FileOffset size, std::string* saved) {
  saved->assign(size - at, '\0');
  if (uint16_t error = platform::FileSeek(handle, at)) return error;
  for (size_t kept = 0; kept < saved->size();) {
    platform::ByteCount part = static_cast<platform::ByteCount>(std::min<size_t>(saved->size() - kept, TextBlockSize)), got = 0;
    if (uint16_t error = platform::FileRead(handle, reinterpret_cast<uint8_t*>(saved->data() + kept), part, &got)) return error;
    if (got == 0) return platform::ErrDiskRead;
    kept += got;
  }
  return platform::ErrNone;
}

uint16_t WriteBytes(platform::FileHandle handle, std::string_view bytes) {
  return platform::FileWrite(handle, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<platform::ByteCount>(bytes.size()));
}

uint16_t WriteAt(platform::FileHandle handle, platform::FileOffset at, std::string_view bytes) {
  if (uint16_t error = platform::FileSeek(handle, at)) return error;
  return WriteBytes(handle, bytes);
}

// lead and the lines, from the second byte on, a block at a time, with a Ctrl-Z after them.
uint16_t WriteRunAfterItsFirstByte(platform::FileHandle handle, std::string_view lead, const std::vector<DirectoryLine>& lines) {
  std::string block(lead);
  for (const DirectoryLine& line : lines) {
    block.append(reinterpret_cast<const char*>(line.chars), line.Length()).append("\r\n");
    if (&line == &lines.front()) block.erase(0, 1);
    if (block.size() >= TextBlockSize) {
      if (uint16_t error = WriteBytes(handle, block)) return error;
      block.clear();
    }
  }
  block.push_back(static_cast<char>(CtrlZ));
  return WriteBytes(handle, block);
}

}  // namespace

uint16_t AppendLines(TextFile& file, const std::vector<DirectoryLine>& lines) {
  platform::FileOffset size = 0, at = 0, length = 0;
  bool lineOpen = false;
  if (uint16_t error = platform::FileSize(file.handle, &size)) return error;
  if (uint16_t error = TextFindDataEnd(file, &at, &lineOpen)) return error;
  std::string saved;
  if (uint16_t error = SaveTail(file.handle, at, size, &saved)) return error;
  // A last line without its line end gets one first.
  std::string_view lead = lineOpen ? "\r\n" : "";
  for (const DirectoryLine& line : lines) length += line.Length() + 2;
  platform::FileOffset end = at + lead.size() + length;
  char first = lineOpen ? '\r' : static_cast<char>(lines[0].chars[0]);
  uint16_t error = WriteAt(file.handle, at, std::string(1, static_cast<char>(CtrlZ)));
  if (!error) error = WriteRunAfterItsFirstByte(file.handle, lead, lines);
  if (!error) error = platform::FileSync(file.handle);
  if (!error) error = WriteAt(file.handle, at, std::string_view(&first, 1));
  if (!error) error = platform::FileSync(file.handle);
  if (!error) error = TextCheckSize(DirectoryPath.text, std::max(end + 1, size));
  if (!error) error = platform::FileSeek(file.handle, end);
  if (!error) error = platform::FileTruncate(file.handle);
  if (!error) error = platform::FileSync(file.handle);
  if (error) return PutBack(file.handle, at, size, saved, error);
  return platform::ErrNone;
}


}  // namespace sysop
