// Two doors on two mounts of one volume, the second acting within a second of the first: inside the
// time that the kernel keeps a file's attributes, its name and its pages cached for the mount. Each
// case first reads through the second mount what its cache is to hold, then the first door changes
// the file, and the second door's change must be made on the file as the first one left it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/cluster/cluster_support.h"

namespace {

using e2e::Door;

const std::vector<std::string> Starting = {nodes::Stored("OLD ONE"), nodes::Stored("OLD TWO"),
                                           nodes::Stored("OLD THREE")};

// How the second door's mount comes to hold the file in its caches just before the first door acts.
enum class Warm { Attributes, Pages, Name };

struct Case {
  const char* name;
  Warm warm;
  // The first door's keys up to its last one, on mount 1, and that key.
  std::string firstKeys, firstLast;
  // The second door's keys up to its last one, on mount 2, and that key.
  std::string secondKeys, secondLast;
  std::vector<std::string> afterFirst, expected;  // the file after the first door's change and at the end
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void WarmTheCache(Warm warm, const cluster::VolumeFolder& folder) {
  std::string path = folder.Path(1) + "/PHONE.LST";
  struct stat status;
  if (warm == Warm::Pages) (void)folder.PhoneList(1);
  else stat(path.c_str(), &status);
}

class KernelCachesTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (cluster::Mounts().size() < 2) GTEST_SKIP() << "needs the volume of tests/cluster/cluster_test.sh";
  }
};

TEST_P(KernelCachesTest, TheSecondMountsChangeActsOnTheFirstMountsFile) {
  const Case& c = GetParam();
  cluster::VolumeFolder folder(std::string("caches-") + c.name, expect::Lines(Starting));
  Door first(folder.Node(0)), second(folder.Node(1));
  ASSERT_TRUE(first.WaitFor(nodes::MenuPrompt) && second.WaitFor(nodes::MenuPrompt));
  first.Type(c.firstKeys);
  second.Type(c.secondKeys);
  // Both wait at their last question: the second door has the file open where its change opens it
  // before the question.
  ASSERT_TRUE(first.WaitFor(c.firstKeys[0] == '1' ? "Is this correct (Y/N)? " : "What is the name? "));
  ASSERT_TRUE(second.WaitFor(c.secondKeys[0] == '1' ? "Is this correct (Y/N)? " : "What is the name? "));
  WarmTheCache(c.warm, folder);
  first.Type(c.firstLast);
  // The second door goes on the moment the first one's change is on the volume, long before the
  // menu that follows it has reached the first caller.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (folder.PhoneList(0) != expect::Lines(c.afterFirst) && std::chrono::steady_clock::now() < until) {
  }
  second.Type(c.secondLast);
  ASSERT_TRUE(cluster::WaitForMenu(first, 2, 10000));
  ASSERT_TRUE(cluster::WaitForMenu(second, 2, 10000));
  first.Type("7\r");
  second.Type("7\r");
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(second.Finish(), 0);
  EXPECT_EQ(first.errors + second.errors, "");
  EXPECT_EQ(folder.PhoneList(0), expect::Lines(c.expected));
  EXPECT_FALSE(folder.Has(0, "TEMP.lst"));
}

std::string AddWithoutYes(const std::string& name) { return nodes::AddKeys(name); }

const Case Cases[] = {
    // The attribute cache: mount 2 holds the size from before the first add.
    {"two-adds", Warm::Attributes, AddWithoutYes("FIRST"), nodes::Confirm, AddWithoutYes("SECOND"), nodes::Confirm,
     {Starting[0], Starting[1], Starting[2], nodes::Stored("FIRST")},
     {Starting[0], Starting[1], Starting[2], nodes::Stored("FIRST"), nodes::Stored("SECOND")}},
    // The page cache and the size: mount 2 has read the whole file before the add.
    {"add-then-delete", Warm::Pages, AddWithoutYes("FIRST"), nodes::Confirm, "2\rOLD TWO", "\r",
     {Starting[0], Starting[1], Starting[2], nodes::Stored("FIRST")}, {Starting[0], Starting[2], nodes::Stored("FIRST")}},
    // The entry cache: mount 2 still names the file that the delete replaced, and its add's handle
    // is open on that file.
    {"delete-then-add", Warm::Name, "2\rOLD ONE", "\r", AddWithoutYes("SECOND"), nodes::Confirm,
     {Starting[1], Starting[2]}, {Starting[1], Starting[2], nodes::Stored("SECOND")}},
};

INSTANTIATE_TEST_SUITE_P(Mounts, KernelCachesTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
