// The sysop's commands on PHONE.DEL, the lines the deletes removed (phonedir/deleted_file.h):
//   phonedoor --deleted [--directory PATH]: the records, last appended first, each with its number,
//     when, the node, the caller, what became of it and its lines, escaped for the terminal;
//   phonedoor --restore N [N ...] [--directory PATH]: the lines of those deletes go back at the end of
//     PHONE.LST, byte for byte, and PHONE.DEL records that they did; a number that is no delete, or
//     one restored already or not done, is refused with status 1 and nothing changes;
//   phonedoor --forget-before YYYY-MM-DD [--directory PATH]: PHONE.DEL without the records of before
//     that day, rewritten through a work file; the numbers of the others stay as they were.
// Each takes the nodes' lock on PHONE.LCK while it reads or changes the files, reads no drop file,
// opens no line and sends nothing.
#pragma once

namespace sysop {

class Words;

int RunDeleted(Words& words);
int RunRestore(Words& words);
int RunForgetBefore(Words& words);

}  // namespace sysop
