// The door's entry and spine: start-up in its fixed order, finding the directory file, the title
// banner, and the menu with its choice table.
#pragma once
#include "base/file_path.h"

// The directory file's name, in the current directory, a PATH directory or a folder of --directory.
inline constexpr char DirectoryName[] = "PHONE.LST";

extern constinit FilePath DirectoryPath;

[[noreturn]] void PhoneDoorMain();
// The directory file: where --directory says, else found in the current directory or along PATH.
void LocateDirectory();
void ShowBanner();
void MainMenu();
