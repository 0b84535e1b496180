// The change log: with --log, the record of the call for the sysop, where the platform keeps one
// (platform::KeepsChangeLog): a line when the call starts (the node, the caller, the drop file, remote
// or local, the speed, ANSI), one for each add (the stored line) and each delete (the name typed, how
// many lines went, PHONE.DEL's record), and one when it ends (how, with the exit status). PHONE.DEL is
// the record that counts; the log is the sysop's view of the calls, given up when it takes nothing.
#pragma once
#include "base/bounded_text.h"
#include "phonedir/directory_file.h"

void LogCallStart();
void LogAdd(const DirectoryLine& line);
// After DeleteEntry: its count and record number (phonedir/deleted_file.h).
void LogDelete(const BoundedText<20>& name);
