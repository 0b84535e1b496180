// The delete's work file TEMP.lst and the file it replaces: a PHONE.LST that is a link to a shared
// file, whatever else lies under the work file's name, and the stop signals in the middle of a delete.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/nodes_support.h"
#include "tests/support/expected_screens.h"

namespace {

namespace fs = std::filesystem;
using e2e::Door;
using expect::Lines;

const std::string Alpha = nodes::Stored("ALPHA"), Bravo = nodes::Stored("BRAVO");

// Deletes BRAVO through the menu and leaves.
void DeleteBravo(Door& door) {
  ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
  door.Type(nodes::DeleteKeys("BRAVO") + "7\r");
  EXPECT_EQ(door.Finish(), 0);
  EXPECT_EQ(door.errors, "");
}

TEST(WorkFileTest, ALinkedDirectoryFileIsReplacedWhereTheLinkPoints) {
  for (bool relative : {false, true}) {
    nodes::SharedFolder shared(Lines({Alpha, Bravo}));
    Door door;
    fs::path link = door.Directory() + "/PHONE.LST";
    fs::path target = shared.PhoneListPath();
    fs::create_symlink(relative ? fs::relative(target, door.Directory()) : target, link);
    DeleteBravo(door);
    EXPECT_EQ(shared.PhoneList(), Lines({Alpha})) << relative;
    EXPECT_TRUE(fs::is_symlink(link)) << relative;
    EXPECT_EQ(fs::canonical(link), fs::canonical(target)) << relative;
    EXPECT_EQ(shared.Names(), (std::vector<std::string>{"PHONE.DEL", "PHONE.LST"})) << relative;
    EXPECT_TRUE(shared.Deleted().ends_with(Lines({Bravo}))) << relative;
    EXPECT_FALSE(door.Exists("TEMP.lst")) << relative;
    EXPECT_FALSE(door.Exists("PHONE.DEL")) << relative;
  }
}

TEST(WorkFileTest, WhateverLiesUnderTheWorkFilesNameIsRemovedAndNeverFollowed) {
  const struct Case {
    const char* what;
    std::function<void(const fs::path& work, const fs::path& victim)> plant;
  } cases[] = {
      {"a link to another file", [](const fs::path& work, const fs::path& victim) { fs::create_symlink(victim, work); }},
      {"a link to nowhere", [](const fs::path& work, const fs::path&) { fs::create_symlink("/nonexistent/TEMP", work); }},
      {"a work file left by a crash",
       [](const fs::path& work, const fs::path&) { std::ofstream(work, std::ios::binary) << "half a copy\r\nBRA"; }},
  };
  for (const Case& c : cases) {
    nodes::SharedFolder elsewhere("precious\r\n");
    e2e::Options options;
    options.files["PHONE.LST"] = Lines({Alpha, Bravo});
    Door door(options);
    c.plant(door.Directory() + "/TEMP.lst", elsewhere.PhoneListPath());
    DeleteBravo(door);
    EXPECT_EQ(door.File("PHONE.LST"), Lines({Alpha})) << c.what;
    EXPECT_FALSE(fs::is_symlink(door.Directory() + "/PHONE.LST")) << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(door.Directory() + "/TEMP.lst"))) << c.what;
    EXPECT_EQ(elsewhere.PhoneList(), "precious\r\n") << c.what;
  }
}

TEST(WorkFileTest, AStopSignalDuringADeleteRemovesTheWorkFile) {
  // Large enough that the delete is still copying when the signal comes.
  std::string before;
  for (int i = 0; i < 200000; i++) before += nodes::Stored(i % 7 == 3 ? "X" : "BOARD " + std::to_string(i)) + "\r\n";
  for (auto [signal, status] : {std::pair{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 255}}) {
    e2e::Options options;
    options.files["PHONE.LST"] = before;
    Door door(options);
    ASSERT_TRUE(door.WaitFor(nodes::MenuPrompt));
    door.Type(nodes::DeleteKeys("X"));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!door.Exists("TEMP.lst") && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Held still in the middle of the copy, so that the signal cannot come after the rename.
    kill(door.Pid(), SIGSTOP);
    ASSERT_TRUE(door.Exists("TEMP.lst")) << signal;
    kill(door.Pid(), signal);
    kill(door.Pid(), SIGCONT);
    EXPECT_EQ(door.Finish(), status) << signal;
    EXPECT_TRUE(door.File("PHONE.LST") == before) << signal << ": the signal came after the delete";
    EXPECT_FALSE(door.Exists("TEMP.lst")) << signal;
  }
}

}  // namespace
