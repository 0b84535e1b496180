// The listings of menu choices 3 to 6: every entry, the entries of one area code or one board type,
// and a search of the stored lines for a text. One dialogue, ListEntries, serves them all: matching
// lines become rows under a boxed header, fifteen to a page, and the end offers the menu or the exit.
#pragma once
#include "phonedir/directory_file.h"

// What a listing shows: every entry (choice 3), the lines holding a text asked for (choice 6), or the
// entries of the area code or board type asked for (choices 4 and 5).
enum class ListingKind : uint8_t { Every, Search, AreaCode, BoardType };

void ListEntries(ListingKind kind);
void ShowListHeader();
void ShowEntryRow(const DirectoryEntry& entry);

// The handlers in the menu's choice table.
void ListAllEntries();
void ListByAreaCode();
void ListByBoardType();
void SearchEntries();
