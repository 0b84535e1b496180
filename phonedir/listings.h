// The listings of menu choices 3 to 6: every entry, the entries of one area code or one board type,
// and a search of the stored lines for a text. One dialogue, ListEntries, serves them all: matching
// lines become rows under a boxed header, fifteen to a page, and the end offers the menu or the exit.
#pragma once
#include "phonedir/directory_file.h"

// The kinds of listing, carried as the characters 1 to 3.
inline constexpr char TextListing = '1', AreaCodeListing = '2', BoardTypeListing = '3';

// Set by choices 3 and 6 before a text listing: true shows every entry, false asks for a search text.
extern constinit bool ListAllFlag;

void ListEntries(char kind);
void ShowListHeader();
void ShowEntryRow(const DirectoryEntry& entry);

// The handlers in the menu's choice table.
void ListAllEntries();
void ListByAreaCode();
void ListByBoardType();
void SearchEntries();
