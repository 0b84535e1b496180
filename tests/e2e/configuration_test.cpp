// A Linux door set up wrong is never silent: a remote call on a first port left at its default, or
// a port that is not there, is told on standard error with what to set; the caller's line carries
// nothing of it, and the exit status stays 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_under_test.h"

namespace {

using e2e::Door;
using e2e::Options;

const std::string Lines = "a serial device such as /dev/ttyS0, fd:N, telnet:N, stdio or connect:HOST:PORT\n";

TEST(ConfigurationTest, WhatIsWrongAndWhatToSet) {
  struct Case {
    const char* what;
    std::string doorSys;
    bool callerOnSocket;
    std::vector<std::string> environment;
    std::string local, errors;
  } cases[] = {
      {"a remote call with PHONEDOOR_COM1 unset", "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n", false, {},
       "\x1b[2J\r\n",
       "phonedoor: a remote call, but PHONEDOOR_COM1 is not set: COM1 is an idle modem with no caller. "
       "Set PHONEDOOR_COM1 to the caller's line: " + Lines},
      {"an absent first port", "x\r\n1\r\n9600\r\n30\r\nG\r\nx\r\n", false, {"PHONEDOOR_COM1=absent"}, "",
       "phonedoor: COM1 is absent (PHONEDOOR_COM1=absent); the door ends. Set PHONEDOOR_COM1 to the caller's line: " +
           Lines},
      {"a local call needs no port", "x\r\n0\r\n9600\r\n30\r\nNG\r\nx\r\n", false, {}, e2e::StartScreen(false) + "\r\n", ""},
  };
  for (const Case& c : cases) {
    Options options;
    options.doorSys = c.doorSys;
    options.callerOnSocket = c.callerOnSocket;
    options.environment = c.environment;
    options.keyboard = "7\n";
    Door door(options);
    EXPECT_EQ(door.Finish(), 0) << c.what;
    EXPECT_EQ(door.local, c.local) << c.what;
    EXPECT_EQ(door.errors, c.errors) << c.what;
  }
}

TEST(ConfigurationTest, ASecondPortThatIsNotThereIsToldAndTheFirstTakesTheCall) {
  Options options;
  options.doorSys = "x\r\n2\r\n9600\r\n30\r\nG\r\nx\r\n";
  Door door(options);
  EXPECT_EQ(door.LeaveAtMenu(), 0);
  EXPECT_EQ(door.received, e2e::StartScreen(true) + "7\r\n");
  EXPECT_EQ(door.errors,
            "phonedoor: COM2 is absent (PHONEDOOR_COM2 not set); the call goes to COM1. Set PHONEDOOR_COM2 to the "
            "second port's line: " + Lines);
}

}  // namespace
