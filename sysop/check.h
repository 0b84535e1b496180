// phonedoor --check [DROPFILE] [--directory PATH] [--line LINE] [--log FILE] [--try-line]: reads
// what a call with the same words would read and says, one line a finding, whether a call would
// work: the drop file, the PHONE.LST a call would use and whether the door's user can read it, write
// it and make files beside it, the log, and the caller's line, looked at without opening it (only
// --try-line connects to it, for a node that is idle). It changes nothing a node uses: its probe
// file beside PHONE.LST has a name of its own and goes again at once. Status 0 when a call would
// work, 1 otherwise.
#pragma once

namespace sysop {

class Words;

int RunCheck(Words& words);

}  // namespace sysop
