// Adding an entry, menu choice "1": the questions for one new board, each answer brought into the
// stored form of its field, the composed line shown for confirmation and appended to the directory.
#pragma once

void AddEntry();
