// PHONE.DEL, beside the directory file: every line a delete removes is kept there, so that the sysop
// can see who deleted what and put it back. The file is only ever appended to, under the directory's
// lock, one record a delete: an empty line, a header line, then each removed line exactly as it stood,
// each ended by CR LF. The header is "#", the record's number (one more than the highest in the file,
// so it never changes), the local date and time, the node and the caller:
//     #17 2027-01-02 21:04:09 node 3 by SYSOP
// No removed line is empty (each holds the 20 columns of its name), so an empty line always begins a
// record. A record is on the disk, its size checked, before the directory file is replaced; a delete
// that fails before that cuts the file back to its old size, so that a retry records nothing twice.
#pragma once
#include <cstdint>

#include "base/text_file.h"

// A delete begins: it has no record yet.
void ResetDeletedRecord();
// Where the delete's next removed line goes: the first call opens PHONE.DEL and writes the header.
TextFile& DeletedLinesFile();
// A failure while a delete runs: its record, if it has one, is cut off again, then the run-time report.
void CheckDelete(uint16_t error, const char* where);
// Before the replace: the record on the disk and its size checked.
void SaveDeletedRecord();
// After the replace: the record stands for good, and the file is closed.
void CloseDeletedRecord();
// The record of the delete that ran last (0 when it removed nothing), and how many lines it kept.
uint32_t DeletedRecordNumber();
uint16_t DeletedLineCount();
