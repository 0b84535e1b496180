// Adding an entry, menu choice "1": the questions for one new board, each answer brought into the
// stored form of its field, the composed line shown for confirmation and appended to the directory.
#pragma once
#include "base/bounded_text.h"
#include "door/dialogue.h"

void AddEntry();

// How an add stores each answer, for its own questions and for the sysop's import: the answer cut to
// its field, up-cased and filled as its column wants (phonedir/directory_file.h). The phone takes "*"
// and three blanks before a local number; false when the answer was too short to fill the field.
BoundedText<20> StoredName(const AnswerLine& answer);
bool StorePhone(bool local, const AnswerLine& answer, BoundedText<12>& phone);
BoundedText<5> StoredBaud(const AnswerLine& answer);
BoundedText<25> StoredHours(const AnswerLine& answer);
BoundedText<8> StoredSystem(const AnswerLine& answer);
