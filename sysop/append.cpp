// Whole lines appended at once; see append.h.
#include "sysop/append.h"

#include <algorithm>

namespace sysop {
namespace {

using platform::FileHandle;
using platform::FileOffset;

uint16_t WriteAt(FileHandle handle, FileOffset at, std::string_view bytes) {
  if (uint16_t error = platform::FileSeek(handle, at)) return error;
  return WriteAll(handle, bytes);
}

// What lies after the data (a Ctrl-Z and whatever follows it), for the put-back.
uint16_t SaveTail(FileHandle handle, FileOffset at, FileOffset size, std::string* saved) {
  // The tail is empty when the data runs to the end of the file; the loop then reads nothing.
  saved->assign(size - at, '\0');
  if (uint16_t error = platform::FileSeek(handle, at)) return error;
  for (size_t kept = 0; kept < saved->size();) {
    platform::ByteCount part = static_cast<platform::ByteCount>(std::min<size_t>(saved->size() - kept, TextBlockSize)), got = 0;
    if (uint16_t error = platform::FileRead(handle, reinterpret_cast<uint8_t*>(saved->data() + kept), part, &got)) return error;
    // A read of nothing before the measured size is reached is an error, since the loop would
    // otherwise never end.
    if (got == 0) return platform::ErrDiskRead;
    kept += got;
  }
  return platform::ErrNone;
}

// The run (lead, then each line and its line end) but its first byte, which *first holds back, a
// block at a time from where the handle stands, with a Ctrl-Z after it.
uint16_t WriteRunButItsFirstByte(FileHandle handle, std::string_view lead, std::span<const std::string_view> lines,
                                 char* first) {
  std::string block;
  bool held = false;
  auto put = [&](std::string_view bytes) -> uint16_t {
    // An empty lead leaves the holding back to the next piece that has bytes: the first line or,
    // when that is empty too, the CR of its line end.
    if (!held && !bytes.empty()) {
      *first = bytes.front();
      bytes.remove_prefix(1);
      held = true;
    }
    block.append(bytes);
    // The block may pass TextBlockSize by the length of a piece; WriteAll cuts it to what one call
    // takes.
    if (block.size() < TextBlockSize) return platform::ErrNone;
    uint16_t error = WriteAll(handle, block);
    block.clear();
    return error;
  };
  uint16_t error = put(lead);
  for (size_t i = 0; i < lines.size() && !error; i++)
    if (!(error = put(lines[i]))) error = put("\r\n");
  if (error) return error;
  block.push_back(static_cast<char>(CtrlZ));
  return WriteAll(handle, block);
}

}  // namespace

uint16_t WriteAll(FileHandle handle, std::string_view bytes) {
  for (size_t at = 0; at < bytes.size(); at += platform::FileBlockSize) {
    size_t count = std::min<size_t>(platform::FileBlockSize, bytes.size() - at);
    if (uint16_t error = platform::FileWrite(handle, reinterpret_cast<const uint8_t*>(bytes.data() + at),
                                             static_cast<platform::ByteCount>(count)))
      return error;
  }
  return platform::ErrNone;
}

uint16_t AppendLines(TextFile& file, const char* path, std::span<const std::string_view> lines, Appended* done) {
  FileOffset size = 0, at = 0;
  bool lineOpen = false;
  // The returns up to the saved tail need no put-back, as nothing has been written yet.
  if (uint16_t error = platform::FileSize(file.handle, &size)) return error;
  *done = {.handle = file.handle, .at = size, .size = size, .saved = {}};
  if (lines.empty()) return platform::ErrNone;
  if (uint16_t error = TextFindDataEnd(file, &at, &lineOpen)) return error;
  if (uint16_t error = SaveTail(file.handle, at, size, &done->saved)) return error;
  done->at = at;
  // A last line without its line end gets one first.
  std::string_view lead = lineOpen ? "\r\n" : "";
  FileOffset end = at + lead.size();
  for (std::string_view line : lines) end += line.size() + 2;
  char first = 0;
  // This leaves the handle at at + 1, where the run goes on without a seek. With at 100, no lead
  // and the one line ABC, end is 105: a Ctrl-Z goes to 100, BC and the line end to 101 through
  // 104, and the closing Ctrl-Z to 105.
  uint16_t error = WriteAt(file.handle, at, std::string_view("\x1a", 1));
  if (!error) error = WriteRunButItsFirstByte(file.handle, lead, lines, &first);
  // The sync comes before the first byte is put in: in the other order a crash could leave the
  // lines readable with part of them not on the disk.
  if (!error) error = platform::FileSync(file.handle);
  if (!error) error = WriteAt(file.handle, at, std::string_view(&first, 1));
  if (!error) error = platform::FileSync(file.handle);
  // The file now reaches past the closing Ctrl-Z at end, or keeps its old size when the old tail
  // was longer: in the example above 106, or 256 if it was 256 before.
  if (!error) error = TextCheckSize(path, std::max(end + 1, size));
  // Only now are the closing Ctrl-Z and the rest of the old tail cut off; until here a reader
  // stops at that Ctrl-Z.
  if (!error) error = platform::FileSeek(file.handle, end);
  if (!error) error = platform::FileTruncate(file.handle);
  if (!error) error = platform::FileSync(file.handle);
  if (error) PutBack(*done);
  return error;
}

void PutBack(const Appended& done) {
  // The saved bytes go back over the run first, then the cut at the old size drops what the run
  // added beyond it. With no tail saved, at equals size and the cut alone undoes the append.
  if (!done.saved.empty() && platform::FileSeek(done.handle, done.at) == platform::ErrNone)
    (void)WriteAll(done.handle, done.saved);
  if (platform::FileSeek(done.handle, done.size) == platform::ErrNone) (void)platform::FileTruncate(done.handle);
}

}  // namespace sysop
