// The lower-case stand-ins for DOOR.SYS and PHONE.LST on a case-sensitive file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "tests/support/line_helpers.h"

namespace {

namespace fs = std::filesystem;

// Runs the platform's file calls against a real temporary folder, which each test gets new and
// loses at its end. Write and Read go through the C++ library with the exact name, while Open and
// the direct platform calls go through the lookup being tested. A test can thus put down a
// lower-case file, ask for the upper-case name and then see which file was really reached.
class LowerCaseNames : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = lines::TempDirectory("phonedoor-files");
    fs::create_directory(top_ + "/sub");
  }
  void TearDown() override { fs::remove_all(top_); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(top_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) { return lines::ReadWholeFile(top_ + "/" + name); }
  // What FileOpenRead finds at name, or the DOS error as text.
  std::string Open(const std::string& name) {
    platform::FileHandle handle = -1;
    // A nonzero result is the DOS error, so a missing file gives "error 2" and is not taken for
    // contents.
    if (uint16_t error = platform::FileOpenRead((top_ + "/" + name).c_str(), &handle)) return "error " + std::to_string(error);
    char bytes[64];
    platform::ByteCount got = 0;
    (void)platform::FileRead(handle, reinterpret_cast<uint8_t*>(bytes), sizeof bytes, &got);
    (void)platform::FileClose(handle);
    // The buffer gets no closing NUL, so the count read sets the length.
    return std::string(bytes, got);
  }

  std::string top_;
};

TEST_F(LowerCaseNames, StandInOnlyWhenTheExactNameIsMissing) {
  Write("door.sys", "lower drop");
  Write("sub/phone.lst", "lower list");
  EXPECT_EQ(Open("DOOR.SYS"), "lower drop");
  EXPECT_EQ(Open("sub/PHONE.LST"), "lower list");
  Write("DOOR.SYS", "exact drop");
  EXPECT_EQ(Open("DOOR.SYS"), "exact drop");
}

TEST_F(LowerCaseNames, OnlyTheseTwoNamesAndOnlyTheLastComponent) {
  Write("temp.lst", "work");
  Write("sub/door.sys", "x");
  EXPECT_EQ(Open("TEMP.LST"), "error 2");
  EXPECT_EQ(Open("Door.Sys"), "error 2");
  // The file sub/door.sys exists, but a folder written in another case is not matched.
  EXPECT_EQ(Open("SUB/door.sys"), "error 2");
  EXPECT_EQ(Open("sub/DOOR.SYS/"), "error 2");
  EXPECT_EQ(Open("PHONE.LST"), "error 2");
}

TEST_F(LowerCaseNames, AttributesAndReadWriteFindTheStandIn) {
  Write("phone.lst", "list");
  // Starts at a value that the call must overwrite for the check against 0 to pass.
  uint8_t attributes = 0xFF;
  EXPECT_EQ(platform::FileAttributes((top_ + "/PHONE.LST").c_str(), &attributes), 0);
  EXPECT_EQ(attributes, 0);
  platform::FileHandle handle = -1;
  ASSERT_EQ(platform::FileOpenReadWrite((top_ + "/PHONE.LST").c_str(), &handle), 0);
  (void)platform::FileSeek(handle, 4);
  (void)platform::FileWrite(handle, reinterpret_cast<const uint8_t*>("+"), 1);
  (void)platform::FileClose(handle);
  // Offset 4 is the end of the four bytes written first, so the plus sign lands behind them; a
  // file emptied on opening would not read like this.
  EXPECT_EQ(Read("phone.lst"), "list+");
  EXPECT_FALSE(fs::exists(top_ + "/PHONE.LST"));
}

TEST_F(LowerCaseNames, RenameReplacesTheStandIn) {
  Write("phone.lst", "old");
  Write("TEMP.lst", "new");
  EXPECT_EQ(platform::FileRename((top_ + "/TEMP.lst").c_str(), (top_ + "/PHONE.LST").c_str()), 0);
  // The new bytes take over the lower-case name, so the folder does not end up with both
  // spellings.
  EXPECT_EQ(Read("phone.lst"), "new");
  EXPECT_FALSE(fs::exists(top_ + "/PHONE.LST"));
}

using ReadOnlyFiles = LowerCaseNames;

// DOS refuses to write a file marked read-only, whoever asks; here, root included.
TEST_F(ReadOnlyFiles, NoWriteBitForAnyoneRefusesEveryWriteOpening) {
  for (fs::perms mode : {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, fs::perms::none}) {
    Write("phone.lst", "list");
    fs::permissions(top_ + "/phone.lst", mode);
    const std::string path = top_ + "/PHONE.LST";
    uint8_t attributes = 0;
    EXPECT_EQ(platform::FileAttributes(path.c_str(), &attributes), 0);
    EXPECT_EQ(attributes, platform::AttrReadOnly);
    platform::FileHandle handle = -1;
    EXPECT_EQ(platform::FileOpenReadWrite(path.c_str(), &handle), platform::ErrAccessDenied);
    // Creating a file empties an existing one, so the refusal must come before that, as the
    // unchanged contents below show.
    EXPECT_EQ(platform::FileCreate((top_ + "/phone.lst").c_str(), &handle), platform::ErrAccessDenied);
    // Mode none would keep an ordinary user from reading the file back, so the owner's read bit is
    // set first.
    fs::permissions(top_ + "/phone.lst", fs::perms::owner_read);
    EXPECT_EQ(Read("phone.lst"), "list");
    fs::remove(top_ + "/phone.lst");
  }
}

}  // namespace

namespace {

// A DOS node's backup, PHONE.$$$ beside a missing PHONE.LST, takes the name again; a folder's dot is
// not the name's. A restore whose rename fails is its error, and nothing is made.
TEST_F(LowerCaseNames, ABackupLeftAloneIsPutBackUnderTheNameItHad) {
  fs::create_directory(top_ + "/bbs.d");
  Write("bbs.d/PHONE.$$$", "old");
  ASSERT_EQ(platform::FileRestore((top_ + "/bbs.d/PHONE.LST").c_str()), 0);
  EXPECT_EQ(Read("bbs.d/PHONE.LST"), "old");
  EXPECT_FALSE(fs::exists(top_ + "/bbs.d/PHONE.$$$"));
  // The backup's name is longer than a name may be.
  const std::string longest(254, 'P');
  // The 254 letters fit Linux's limit of 255 bytes for a name, but .$$$ behind them makes 258.
  EXPECT_EQ(platform::FileRestore((top_ + "/" + longest).c_str()), platform::ErrPathNotFound);
  EXPECT_FALSE(fs::exists(top_ + "/" + longest));
}

}  // namespace
