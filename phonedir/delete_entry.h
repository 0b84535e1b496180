// Deleting the entries of a name (menu choice 2). The directory file is copied without them into the
// work file TEMP.lst beside it, which then takes its place in one rename: at every moment the
// directory file holds either all its old lines or exactly the kept ones.
#pragma once
#include "base/bounded_text.h"

void AskAndDeleteEntry();
// Drops every line whose first 20 characters are the name filled with blanks to 20; compares exactly.
void DeleteEntry(BoundedText<20> name);
