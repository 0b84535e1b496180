// PHONE.DEL, beside the directory file: every line a delete removes is kept there, so that the sysop
// can see who deleted what and put it back. The file is only ever appended to, under the directory's
// lock, one record a delete: a header line, then each removed line exactly as it stood, each ended by
// CR LF. The header is the word "deleted", the record's number (one more than the last in the file),
// the local date and time, the node and the caller:
//     deleted 17 2027-01-02 21:04:09 node 3 by SYSOP (Jo Smith)
// A header begins with a small letter and no removed line does (a delete's name is up-cased), so the
// headers are found whatever the lines hold. The sysop's commands append headers of their own
// ("restored", "forgotten") that are numbered the same way. A platform that numbers no records
// (platform::NumbersDeletedRecords) leaves the number out: the record's number is then the one before
// it plus one, as every reader counts.
// A record is on the disk, its size checked, before the directory file is replaced; a delete that
// fails before that cuts the file back to its old size, so that a retry records nothing twice.
#pragma once
#include <cstdint>

#include "base/text_file.h"

inline constexpr char DeletedFileName[] = "PHONE.DEL";

// A delete begins: it has no record yet.
void ResetDeletedRecord();
// Where the delete's next removed line goes: the first call opens PHONE.DEL and writes the header.
TextFile& DeletedLinesFile();
// A failure while a delete runs: its record, if it has one, is cut off again, then the run-time report.
void CheckDelete(uint16_t error, const char* where);
// A delete's pass that starts again from the beginning: its record so far is cut off again.
void DropDeletedRecord();
// Before the replace: the record on the disk and its size checked.
void SaveDeletedRecord();
// After the replace: the record stands for good, and the file is closed.
void CloseDeletedRecord();
// The record of the delete that ran last (0 when it removed nothing), and how many lines it kept.
uint32_t DeletedRecordNumber();
uint16_t DeletedLineCount();
