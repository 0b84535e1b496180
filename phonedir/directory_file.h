// The directory file PHONE.LST: the stored line layout of an entry, cutting a line back into its
// fields, and the file opened, read and appended by the DOS text-file rules, with a bare LF ending a
// line as CR LF does. Every file failure but the handled openings ends the program with the
// run-time report.
#pragma once
#include <cstdint>

#include "base/bounded_text.h"
#include "base/file_path.h"
#include "base/text_file.h"

struct DirectoryEntry {
  BoundedText<20> Name;
  BoundedText<12> Phone;
  BoundedText<5> Baud;
  BoundedText<25> Hours;
  BoundedText<8> System;
};

// A line of the file as composed, read or written: a longer line read keeps its first 79 bytes.
using DirectoryLine = BoundedText<79>;
static_assert(DirectoryLine::Capacity <= LongestAppendedLine, "a directory line is appended whole");

// Columns of the stored line, counted from 1.
inline constexpr uint16_t NameColumn = 1, PhoneColumn = 23, BaudColumn = 37, HoursColumn = 44,
                          SystemColumn = 70;

// The one shared entry, and the line buffers for a composed line and a line read.
extern constinit DirectoryEntry Entry;
extern constinit DirectoryLine EntryLine;

// Only a to z change: in place over a text's bytes, and as a copy of the same bound.
void UpperBytes(uint8_t* chars, uint16_t length);
template <uint16_t N>
BoundedText<N> UpperText(BoundedText<N> text) {
  UpperBytes(text.chars, text.length);
  return text;
}
// name, "  ", phone, "  ", baud, "  ", hours, " ", system: the fields already in their stored forms.
DirectoryLine ComposeEntryLine(const DirectoryEntry& entry);
DirectoryEntry SplitEntryLine(const DirectoryLine& line);

// The attributes of the directory file or its folder at path, as FileAttributes gives them; a file
// system that does not answer ends the program with the run-time report, never taken for no file.
uint16_t DirectoryAttributes(const char* path, uint8_t* attributes);

// The directory file by DirectoryPath. False when it cannot be opened: that opening is handled.
bool OpenDirectoryForReading(TextFile& file);
// For reading and writing. False when there is no file; any other failure is the run-time report, as a
// file that may not be written cannot be changed.
bool OpenDirectoryForChange(TextFile& file);
bool DirectoryAtEnd(TextFile& file);
void ReadDirectoryLine(TextFile& file, DirectoryLine& line);
// At the start of a line, passes over the lines that cannot hold the text (see TextSkipLinesWithout).
void SkipDirectoryLinesWithout(TextFile& file, const BoundedText<20>& text);

// The file of that name beside the directory file itself (where a link leads), opened for reading
// and writing, or made empty when it is missing; path is where it lies. A file there that is a link is
// opened or made where the link leads.
[[nodiscard]] uint16_t OpenBesideDirectory(const char* name, FilePath& path, platform::FileHandle* handle);
// Only where that file lies, whether or not it is there.
[[nodiscard]] uint16_t PathBesideDirectory(const char* name, FilePath& path);

// Several nodes share the file, and a delete replaces it by a rename while others hold it open. The
// lock is held on PHONE.LCK beside it, which is never replaced; once it is granted, the file that
// DirectoryPath names is the one in file, reopened by the path when another took its name meanwhile.
// False, and the lock given up, when reopen finds no file. Every way out while the lock is held gives
// it up; UnlockDirectory ignores failures, as the change is made or none will be by then.
bool LockDirectory(TextFile& file, bool (*reopen)(TextFile& file));
// Opens PHONE.LCK (made when it is missing) without locking it, for the next LockDirectory: an add
// opens it before its first question, so that a folder where it cannot be made ends the door before
// the caller has typed anything.
void OpenDirectoryLock();
void UnlockDirectory();
// The call has found its directory file and holds no lock file of it yet (a lock file is held only
// from an add's first question to its end, and closed with the program).
void ForgetDirectoryLock();

// Opens the file for appending, creating it when it is missing (where a link points, when the path is
// a link to a file not made yet); nothing in it changes yet.
bool OpenDirectoryForAppending(TextFile& file);
// Under the lock, the line goes after the last line of the file as it is then (see TextAppendLine);
// then the file is closed.
void WriteDirectoryLine(TextFile& file, const DirectoryLine& line);
void CloseDirectory(TextFile& file);
