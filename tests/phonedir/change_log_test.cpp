// The change log's lines with a scripted caller: what each add and delete records, escaped, and how a
// call's end is told.
#include "phonedir/change_log.h"

#include <gtest/gtest.h>

#include <string>

#include "phonedir/add_entry.h"
#include "phonedir/delete_entry.h"
#include "phonedir/listings.h"
#include "tests/phonedir/remote_call.h"
#include "tests/support/expected_screens.h"

namespace {

// Names are stored in capitals because a typed name is capitalised before the compare, so "tandnet
// central" finds this line.
const std::string Central = expect::Stored({"TANDNET CENTRAL", "212-555-1234", "2400", "24 HOURS", "TANDNET"});
const std::string Owl = expect::Stored({"NIGHT OWL", "*   555-9876", "9600", "NIGHTS", "KORVO"});

TEST(ChangeLogTest, EachDeleteAndAddIsOneLine) {
  const struct Case {
    const char* what;
    // A hex escape takes every hex digit that follows, so the C1 case splits its literal after
    // \x9b; joined, the 2 would become part of the escape.
    std::string keys;
    void (*run)();
    // The whole log of the case, so a second line would fail it too. Byte 0x9B is expected as the
    // four characters \x9B.
    std::string logged;
  } cases[] = {
      {"a delete of two lines", "tandnet central\r", AskAndDeleteEntry, "delete: TANDNET CENTRAL, 2 lines, record 1\n"},
      {"a delete of one", "night owl\r", AskAndDeleteEntry, "delete: NIGHT OWL, 1 line, record 1\n"},
      {"a delete of none", "nobody\r", AskAndDeleteEntry, "delete: NOBODY, no line\n"},
      {"a typed C1 control is escaped", "a\x9b" "2J\r", AskAndDeleteEntry, "delete: A\\x9B2J, no line\n"},
      {"an add", "Board\ry\r555-1234\r2400\r24 hrs\rtnet\ry\r", AddEntry,
       "add: " + expect::Stored({"BOARD", "*   555-1234", "2400", "24 HRS", "TNET"}) + "\n"},
  };
  for (const Case& c : cases) {
    // Both deletes that match expect record 1, which holds only if no PHONE.DEL is left from the
    // case before.
    remote::StartCall(false);
    // Central stands on both sides of Owl: its delete must count 2 lines, Owl's 1.
    fake::WriteFile("PHONE.LST", expect::Lines({Central, Owl, Central}));
    fake::TheCaller.Type(c.keys);
    EXPECT_EQ(fake::RunUntilExit(c.run), -1) << c.what;
    EXPECT_EQ(fake::TheConsole.changes, c.logged) << c.what;
  }
}

TEST(ChangeLogTest, TheWayACallEndsIsSaidBeforeItEnds) {
  const struct Case {
    const char* what;
    std::string keys;
    // UINT64_MAX keeps the carrier for good; 500 ms ends it well before the 30 seconds without a
    // key are over.
    uint64_t carrierUntilMs;
    const char* how;
  } cases[] = {
      {"no key for 30 seconds", "", UINT64_MAX, "the inactivity limit"},
      {"the carrier goes", "", 500, "a hang-up"},
      {"anything but M at the end of a listing", "e\r", UINT64_MAX, "the caller left at the end of a listing"},
  };
  for (const Case& c : cases) {
    remote::StartCall(false);
    fake::WriteFile("PHONE.LST", expect::Lines({Owl}));
    fake::TheCaller.Type(c.keys);
    fake::TheCaller.carrierUntilMs = c.carrierUntilMs;
    // The exit status is not checked here, only the reason given for the end.
    fake::RunUntilExit(ListAllEntries);
    EXPECT_STREQ(fake::TheConsole.callEnd, c.how) << c.what;
  }
}

}  // namespace
