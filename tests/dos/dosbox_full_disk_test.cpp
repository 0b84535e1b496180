// PHONEDOR.COM in DOSBox with the shared directory on a host disk that is full: DOSBox tells the door
// that every write went through, whatever the host took. An add or a delete that did not land ends
// with error 101 and leaves the directory file as it was. The disk is a small tmpfs, mounted only
// where this process may mount one.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/door_under_test.h"
#include "tests/support/line_helpers.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t Page = 4096;

// Lines of 77 characters, each name its own.
std::string Directory(int lines) {
  std::string bytes;
  for (int i = 0; i < lines; i++) {
    std::string name = "BOARD " + std::to_string(1000 + i);
    bytes += name + std::string(20 - name.size(), ' ') + "  *   555-1234  2400   24 HOURS                   PCBOARD\r\n";
  }
  return bytes;
}

class DosboxFullDiskTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::StartDos()) GTEST_SKIP() << "the DOS program is not run here: build/PHONEDOR.COM or dosbox is missing";
    disk_ = lines::TempDirectory("phonedoor-full");
    if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      int error = errno;
      fs::remove(disk_);
      disk_.clear();
      GTEST_SKIP() << "no small tmpfs to fill: mounting one failed (" << strerror(error) << "); it needs root";
    }
  }
  void TearDown() override {
    if (disk_.empty()) return;
    umount(disk_.c_str());
    fs::remove(disk_);
  }

  // PHONE.LST on the small disk, which a filler then fills up to the given number of free pages; the
  // node reaches it as C:\SHARED.
  e2e::Options FullDisk(const std::string& directory, size_t freePages) {
    for (const auto& entry : fs::directory_iterator(disk_)) fs::remove(entry.path());
    std::ofstream(disk_ + "/PHONE.LST", std::ios::binary) << directory;
    int filler = open((disk_ + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string block(Page, 'x');
    off_t size = 0;
    for (ssize_t n; (n = write(filler, block.data(), block.size())) > 0;) size += n;
    EXPECT_EQ(ftruncate(filler, size - static_cast<off_t>(freePages * Page)), 0);
    close(filler);
    e2e::Options options;
    options.pathFolders = {"shared"};
    options.prepare = [this](const std::string& node) { fs::create_directory_symlink(disk_, node + "/shared"); };
    return options;
  }

  std::string OnDisk(const std::string& name) { return lines::ReadWholeFile(disk_ + "/" + name); }
  bool Exists(const std::string& name) { return fs::exists(disk_ + "/" + name); }

  std::string disk_;
};

TEST_F(DosboxFullDiskTest, ADeleteThatDidNotLandLeavesTheDirectoryWhole) {
  // A name that is there is kept in PHONE.DEL first: the write that does not land is the record's or,
  // where the record found room, the work file's, and the record is then cut off again.
  struct Case {
    const char* name;
    size_t freePages;
    bool kept;
  } cases[] = {{"board 1003", 0, true}, {"no such board", 0, false}, {"board 1003", 1, true}};
  const std::string before = Directory(80);
  for (const Case& c : cases) {
    e2e::Door door(e2e::Program::Dos, FullDisk(before, c.freePages));
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): ")) << c.name;
    door.Type(std::string("2\r") + c.name + "\r");
    EXPECT_EQ(door.Finish(), 101) << c.name << ", " << c.freePages;
    const std::string work = door.Message("Runtime error 101 at writing TEMP.lst.");
    EXPECT_TRUE(door.errors == work || (c.kept && door.errors == door.Message("Runtime error 101 at writing PHONE.DEL.")))
        << c.name << ", " << c.freePages << ": " << door.errors;
    EXPECT_TRUE(!Exists("PHONE.DEL") || OnDisk("PHONE.DEL").empty()) << c.name << ", " << c.freePages << ": cut back";
    EXPECT_TRUE(OnDisk("PHONE.LST") == before) << c.name << ", " << c.freePages << ": " << OnDisk("PHONE.LST").size();
    EXPECT_FALSE(Exists("TEMP.LST")) << c.name << ", " << c.freePages;
    EXPECT_FALSE(Exists("PHONE.$$$")) << c.name << ", " << c.freePages;
  }
}

// The line would cross into a page that the disk does not have: a part of it, or none, lands.
TEST_F(DosboxFullDiskTest, AnAddThatDidNotLandLeavesTheDirectoryAsItWas) {
  const std::string cases[] = {Directory(51), Directory(103) + "\x1a" + std::string(10, 'z')};
  for (const std::string& before : cases) {
    e2e::Door door(e2e::Program::Dos, FullDisk(before, 0));
    ASSERT_TRUE(door.WaitFor("Your choice (1-7): "));
    door.Type("1\rNight Owl BBS\ry\r555-1234\r2400\r24 hrs 7 days\rtnet\ry\r");
    EXPECT_EQ(door.Finish(), 101) << before.size();
    EXPECT_EQ(door.errors, door.Message("Runtime error 101 at writing PHONE.LST.")) << before.size();
    EXPECT_TRUE(OnDisk("PHONE.LST") == before) << before.size() << ": " << OnDisk("PHONE.LST").size();
  }
}

}  // namespace
