// The file calls that let several programs share one file: creating only a new name, the file a
// link leads to, whether a path still names an open file, and the lock.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "tests/support/line_helpers.h"

namespace {

namespace fs = std::filesystem;

// Checks the calls on a temporary folder that holds boards/PHONE.LST with known bytes when a test
// begins. The tests add links or replace that file through the C++ library, then ask the platform
// calls about the same names, so the links, the replaced file and the open handles are real ones.
// Open yields handles that the test must close itself.
class SharedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = lines::TempDirectory("phonedoor-shared-files");
    fs::create_directory(top_ + "/boards");
    Write("boards/PHONE.LST", "list");
  }
  void TearDown() override { fs::remove_all(top_); }

  std::string At(const std::string& name) const { return top_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) { std::ofstream(At(name), std::ios::binary) << bytes; }
  platform::FileHandle Open(const std::string& name, bool writing) {
    platform::FileHandle handle = -1;
    const std::string path = At(name);
    // A failed opening is recorded but does not stop the test, which goes on with the handle as it
    // stands.
    EXPECT_EQ(writing ? platform::FileOpenReadWrite(path.c_str(), &handle) : platform::FileOpenRead(path.c_str(), &handle), 0);
    return handle;
  }

  std::string top_;
};

TEST_F(SharedFiles, CreateNewNeverOpensAnExistingName) {
  fs::create_symlink(At("boards/PHONE.LST"), At("link"));
  // The link's target is missing, yet the link's own name is taken; a creation that followed it
  // would try to make the target.
  fs::create_symlink("/nonexistent/place", At("dangling"));
  for (const char* name : {"boards/PHONE.LST", "link", "dangling"}) {
    platform::FileHandle handle = -1;
    EXPECT_EQ(platform::FileCreateNew(At(name).c_str(), &handle), platform::ErrFileExists) << name;
  }
  EXPECT_FALSE(fs::exists("/nonexistent/place"));
  EXPECT_EQ(lines::ReadWholeFile(At("boards/PHONE.LST")), "list");
  platform::FileHandle handle = -1;
  ASSERT_EQ(platform::FileCreateNew(At("TEMP.lst").c_str(), &handle), 0);
  EXPECT_EQ(platform::FileClose(handle), 0);
}

TEST_F(SharedFiles, ResolveLinkFollowsOnlyALink) {
  fs::create_symlink(At("boards/PHONE.LST"), At("absolute"));
  // A relative link counts from the folder it lies in, not from the current directory.
  fs::create_symlink("boards/PHONE.LST", At("relative"));
  // The temporary folder may itself lie behind a link, so the expected target is taken in
  // canonical form.
  const std::string target = fs::canonical(At("boards/PHONE.LST"));
  const struct {
    std::string path, resolved;
  } cases[] = {
      {At("absolute"), target},
      {At("relative"), target},
      {At("boards/PHONE.LST"), At("boards/PHONE.LST")},
      {"PHONE.LST", "PHONE.LST"},
  };
  for (const auto& c : cases) {
    char out[256];
    ASSERT_EQ(platform::FileResolveLink(c.path.c_str(), out, sizeof out), 0) << c.path;
    EXPECT_EQ(std::string(out), c.resolved);
  }
  char small[8];
  // Eight bytes cannot hold the absolute path, and the call must fail rather than hand back a cut
  // one.
  EXPECT_EQ(platform::FileResolveLink(At("absolute").c_str(), small, sizeof small), platform::ErrPathNotFound);
}

TEST_F(SharedFiles, IsNamedTellsWhenTheNameWentToAnotherFile) {
  platform::FileHandle handle = Open("boards/PHONE.LST", false);
  fs::create_symlink(At("boards/PHONE.LST"), At("link"));
  bool same = false;
  for (const char* name : {"boards/PHONE.LST", "link"}) {
    ASSERT_EQ(platform::FileIsNamed(handle, At(name).c_str(), &same), 0);
    EXPECT_TRUE(same) << name;
  }
  Write("boards/NEW", "new list");
  // The rename puts a new file under the name while the handle stays on the old one; the link now
  // leads to the new file too.
  fs::rename(At("boards/NEW"), At("boards/PHONE.LST"));
  for (const char* name : {"boards/PHONE.LST", "link"}) {
    ASSERT_EQ(platform::FileIsNamed(handle, At(name).c_str(), &same), 0);
    EXPECT_FALSE(same) << name << ": replaced";
  }
  fs::remove(At("boards/PHONE.LST"));
  // A missing name is an answer, not an error: the call returns 0 and sets same to false.
  ASSERT_EQ(platform::FileIsNamed(handle, At("boards/PHONE.LST").c_str(), &same), 0);
  EXPECT_FALSE(same) << "gone";
  (void)platform::FileClose(handle);
}

TEST_F(SharedFiles, ReadersShareALockAndAnUnlockedFileIsTakenAtOnce) {
  platform::FileHandle writer = Open("boards/PHONE.LST", true);
  platform::FileHandle reader = Open("boards/PHONE.LST", false), otherReader = Open("boards/PHONE.LST", false);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(platform::FileLock(reader), 0);
  EXPECT_EQ(platform::FileLock(otherReader), 0);
  EXPECT_EQ(platform::FileUnlock(reader), 0);
  EXPECT_EQ(platform::FileUnlock(otherReader), 0);
  // Both readers have let go by now, so the writer finds no lock in its way.
  EXPECT_EQ(platform::FileLock(writer), 0);
  EXPECT_EQ(platform::FileUnlock(writer), 0);
  EXPECT_EQ(platform::FileLock(reader), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "no call waited";
  for (platform::FileHandle handle : {writer, reader, otherReader}) (void)platform::FileClose(handle);
}

}  // namespace
