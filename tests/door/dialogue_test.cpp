// The dialogue on the virtual clock: text and colours, the prompts' answers, the inactivity limit,
// the carrier watch, and the local keyboard of a local call.
#include "door/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/caller_link.h"
#include "door/uart8250.h"
#include "tests/sim/pc_sim.h"
#include "tests/support/fake_platform.h"

namespace {

std::string Str(const AnswerLine& text) { return std::string(reinterpret_cast<const char*>(text.chars), text.length); }

class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(false, true); }
  void TearDown() override { ClosePort(); }

  void Start(bool local, bool ansi) {
    ClosePort();
    fake::Reset();
    Settings = CallSettings{static_cast<int16_t>(local ? 0 : 1), 9600, 30, ansi, local};
    ASSERT_TRUE(OpenPort(Settings.PortNumber, 9600, 'N', 8, 1));
  }

  uint8_t Key(const std::string& typed) {
    fake::TheCaller.Type(typed);
    return PromptKey("? ");
  }

  std::string Line(const std::string& typed) {
    fake::TheCaller.Type(typed);
    return Str(PromptLine("? "));
  }
};

TEST_F(DialogueTest, TextGoesOnTheLineAndToTheLocalScreen) {
  SendText("abc");
  SendLine("");
  EXPECT_EQ(fake::TheCaller.sent, "abc\r\n");
  EXPECT_EQ(fake::TheConsole.echo, "abc\r\n");
  Start(true, true);
  SendLine("abc");
  EXPECT_EQ(fake::TheCaller.sent, "");
  EXPECT_EQ(fake::TheConsole.echo, "abc\r\n");
}

TEST_F(DialogueTest, ColoursComeFromTheTable) {
  struct Case {
    char letter;
    std::string sequence;
  } cases[] = {{'R', "\x1b[0;1;31;40m"}, {'Y', "\x1b[0;1;33;40m"}, {'P', "\x1b[0;1;35;40m"},
               {'W', "\x1b[0;1;37;40m"}, {'B', "\x1b[0;1;34;40m"}, {'G', "\x1b[0;1;32;40m"},
               {'C', "\x1b[0;1;36;40m"}, {'b', ""}, {'X', ""}, {'\0', ""}};
  for (const Case& c : cases) {
    fake::TheCaller.sent.clear();
    SetColour(c.letter);
    EXPECT_EQ(fake::TheCaller.sent, c.sequence) << c.letter;
  }
  // In a local call the sequence still goes through the transmitter's waits, and is only echoed.
  Start(true, true);
  SetColour('R');
  EXPECT_EQ(fake::TheCaller.sent, "");
  EXPECT_EQ(fake::TheConsole.echo, "\x1b[0;1;31;40m");
}

TEST_F(DialogueTest, ClearScreenClearsTheLocalScreenAndTellsTheCaller) {
  ClearScreen();
  EXPECT_EQ(fake::TheCaller.sent, "\x1b[2J\r\n");
  Start(false, false);
  ClearScreen();
  EXPECT_EQ(fake::TheCaller.sent, "^J\r\n");
  EXPECT_EQ(fake::TheConsole.clears, 1);
}

TEST_F(DialogueTest, PromptKeyAnswersTheLastKeyBeforeCr) {
  struct Case {
    std::string typed;
    uint8_t key;
    std::string sent;
  } cases[] = {
      {"y\r", 'Y', "? y\r\n"},
      {"ny\r", 'Y', "? ny\r\n"},
      {"y\b\r", 'Y', "? y\b \b\r\n"},
      {"\r", ' ', "? \r\n"},
      {"\b\r", ' ', "? \b \b\r\n"},
      {"\xe9\r", 0xE9, "? \xe9\r\n"},
      // Control keys are answers but are not echoed.
      {"\x01\r", 0x01, "? \r\n"},
      {"\x1b\r", 0x1B, "? \r\n"},
      // DEL erases as BS does.
      {"y\x7f\r", 'Y', "? y\b \b\r\n"},
      {"\x7f\r", ' ', "? \b \b\r\n"},
  };
  for (const Case& c : cases) {
    fake::TheCaller.sent.clear();
    EXPECT_EQ(Key(c.typed), c.key) << c.typed;
    EXPECT_EQ(fake::TheCaller.sent, c.sent) << c.typed;
  }
}

TEST_F(DialogueTest, KeysTypedAheadWaitForTheNextPrompt) {
  fake::TheCaller.Type("1\r7\r");
  EXPECT_EQ(PromptKey("? "), '1');
  EXPECT_EQ(PromptKey("? "), '7');
  EXPECT_EQ(fake::TheCaller.sent, "? 1\r\n? 7\r\n");
}

// Telnet clients on a raw line send CR NUL for Enter, and some terminals CR LF: the byte after the CR
// is part of that Enter, even when it comes only after the next prompt has begun. The answers and
// what the caller sees are those of a bare CR.
TEST_F(DialogueTest, AnEnterIsACrWithTheNulOrLfAfterIt) {
  const std::string sent = "? ab\r\n\r\n? y\r\n? \r\n\r\n? cd\r\n\r\n";
  for (const std::string& enter : {std::string("\r"), std::string("\r\0", 2), std::string("\r\n")}) {
    for (bool late : {false, true}) {
      fake::TheCaller.sent.clear();
      const std::string what = (late ? "late " : "") + std::to_string(enter.size() > 1 ? enter[1] : -1);
      if (late) {
        fake::TheCaller.Type("ab\r");
        fake::TheCaller.Type(enter.substr(1) + "y" + enter + enter + "cd" + enter, fake::NowMs + 500);
      } else {
        fake::TheCaller.Type("ab" + enter + "y" + enter + enter + "cd" + enter);
      }
      EXPECT_EQ(Str(PromptLine("? ")), "ab") << what;
      EXPECT_EQ(PromptKey("? "), 'Y') << what;
      EXPECT_EQ(Str(PromptLine("? ")), "") << what;
      EXPECT_EQ(Str(PromptLine("? ")), "cd") << what;
      EXPECT_EQ(fake::TheCaller.sent, sent) << what;
    }
  }
  // Only the one byte right after a CR: a second one, or one after any other byte, is typed.
  EXPECT_EQ(Line(std::string("a\r\0\0", 4) + "b\r"), "a");
  EXPECT_EQ(Line(""), "b");
  // A CR after a CR is an Enter of its own.
  EXPECT_EQ(Key("\r\n\x01\r"), ' ');
  EXPECT_EQ(Key(""), 0x01);
}

// The same over the PC's UART, each byte taken in by the receive interrupt as it arrives.
TEST_F(DialogueTest, AnEnterOverThePcUartIsACrWithTheNulOrLfAfterIt) {
  std::string bareSent;
  for (const std::string& enter : {std::string("\r"), std::string("\r\0", 2), std::string("\r\n")}) {
    ClosePort();
    fake::Reset();
    sim::Reset();
    fake::UseLine(&Uart8250Line);
    Settings = CallSettings{.PortNumber = 1, .BaudRate = 2400, .AnsiFlag = true, .LocalFlag = false};
    ASSERT_TRUE(OpenPort(1, 2400, 'N', 8, 1));
    for (char c : "ab" + enter + "y" + enter + "cd" + enter) ASSERT_TRUE(sim::Arrive(sim::Com1(), static_cast<uint8_t>(c)));
    EXPECT_EQ(Str(PromptLine("? ")), "ab") << enter.size();
    EXPECT_EQ(PromptKey("? "), 'Y') << enter.size();
    EXPECT_EQ(Str(PromptLine("? ")), "cd") << enter.size();
    if (enter.size() == 1) bareSent = sim::Com1().sent;
    EXPECT_EQ(sim::Com1().sent, bareSent) << enter.size();
  }
  ClosePort();
}

TEST_F(DialogueTest, PromptLineKeepsAtMost79Characters) {
  std::string typed(85, 'a');
  typed[78] = 'z';
  EXPECT_EQ(Line(typed + "\r"), std::string(78, 'a') + "z");
  EXPECT_EQ(fake::TheCaller.sent, "? " + std::string(78, 'a') + "z" + std::string(6, 'a') + "\r\n\r\n");
  // A backspace after the 85th byte drops the 79th stored one.
  fake::TheCaller.sent.clear();
  EXPECT_EQ(Line(typed + "\bb\r"), std::string(78, 'a') + "b");
  EXPECT_EQ(fake::TheCaller.sent, "? " + typed + "\b \bb\r\n\r\n");
}

TEST_F(DialogueTest, PromptLineEditsWithBackspace) {
  struct Case {
    std::string typed, answer, sent;
  } cases[] = {
      {"abc\r", "abc", "? abc\r\n\r\n"},
      {"\b\bab\bc\r", "ac", "? ab\b \bc\r\n\r\n"},
      {"\x7f\x7f" "ab\x7f" "c\r", "ac", "? ab\b \bc\r\n\r\n"},
      {"\r", "", "? \r\n\r\n"},
      {"MiXeD \r", "MiXeD ", "? MiXeD \r\n\r\n"},
      // Control bytes are neither echoed nor kept, and an erase takes the last byte kept.
      {"a\x1b[2Jb\r", "a[2Jb", "? a[2Jb\r\n\r\n"},
      {std::string("a\0\tb\x1a\x7f\r", 7), "a", "? ab\b \b\r\n\r\n"},
  };
  for (const Case& c : cases) {
    fake::TheCaller.sent.clear();
    EXPECT_EQ(Line(c.typed), c.answer);
    EXPECT_EQ(fake::TheCaller.sent, c.sent);
  }
}

TEST_F(DialogueTest, ThirtySecondsWithoutAKeyEndTheDoor) {
  EXPECT_EQ(fake::RunUntilExit([] { PromptKey("? "); }), 0);
  EXPECT_EQ(fake::NowMs, 30000u);
  EXPECT_EQ(fake::TheCaller.sent, "? ");
  EXPECT_FALSE(Port.PortOpen);
  Start(false, true);
  EXPECT_EQ(fake::RunUntilExit([] { PromptLine("? "); }), 0);
  EXPECT_EQ(fake::TheCaller.sent, "? ");
}

// The line last took a byte 20 seconds before the prompt, whose text finds no room: the call ends 30
// seconds after that byte, not 30 seconds after the prompt began.
TEST_F(DialogueTest, APromptOnALineThatTakesNothingEndsThirtySecondsAfterTheLastByteTaken) {
  SendText("a");
  fake::NowMs = 20000;
  fake::TheCaller.ctsHigh = false;
  EXPECT_EQ(fake::RunUntilExit([] { PromptKey("? "); }), 0);
  EXPECT_GE(fake::NowMs, 30000u);
  EXPECT_LE(fake::NowMs, 30100u);
  EXPECT_EQ(fake::TheCaller.sent, "a");
  EXPECT_EQ(fake::TheConsole.messages, "< TIMEOUT >\n< TIMEOUT >\n");
}

// The 600th look finds the key: a new wait of 600 looks begins.
TEST_F(DialogueTest, AKeyWithThe600thPollStartsANewWait) {
  fake::TheCaller.Type("a", 29950);
  EXPECT_EQ(fake::RunUntilExit([] { PromptLine("? "); }), 0);
  EXPECT_EQ(fake::NowMs, 59950u);
  EXPECT_EQ(fake::TheCaller.sent, "? a");
}

// Only a look that finds the ring empty waits: keys typed ahead cost no time, and a key that comes
// during a wait is taken at the next look.
TEST_F(DialogueTest, KeysThatAreThereAreTakenWithoutAWait) {
  EXPECT_EQ(Line(std::string(60, 'x') + "\r"), std::string(60, 'x'));
  EXPECT_EQ(fake::NowMs, 0u);
  fake::TheCaller.Type("a", 120);
  fake::TheCaller.Type("\r", 120);
  EXPECT_EQ(Line(""), "a");
  EXPECT_EQ(fake::NowMs, 150u);
}

// Once the carrier is gone nothing more is sent, not even the line end that closes the prompt. The
// bytes that came before are still the caller's: each prompt takes them in turn, and the first one
// that finds the ring empty before its CR has no answer.
TEST_F(DialogueTest, AfterALostCarrierOnlyWhatWasTypedBeforeItIsAnswered) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> answered;
  } cases[] = {
      {"a whole answer", "abc\r", {"abc"}},
      {"two answers, then part of a third", "ab\rcd\ref", {"ab", "cd"}},
      {"part of an answer", "abc", {}},
      {"an erase, then an LF left over", "ab\b\r\n", {"a"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    Start(false, true);
    fake::TheCaller.Type(c.typed);
    fake::TheCaller.carrierUntilMs = 500;
    fake::NowMs = 1000;
    for (const std::string& answer : c.answered) {
      EXPECT_EQ(Line(""), answer) << c.what;
      EXPECT_TRUE(PromptAnswered()) << c.what;
    }
    EXPECT_EQ(Line(""), "") << c.what;
    EXPECT_FALSE(PromptAnswered()) << c.what;
    EXPECT_EQ(Key(""), ' ') << c.what;
    EXPECT_FALSE(PromptAnswered()) << c.what;
    EXPECT_EQ(fake::TheCaller.sent, "") << c.what;
    EXPECT_EQ(fake::TheConsole.echo, "") << c.what;
    EXPECT_EQ(fake::NowMs, 1000u) << c.what << ": no prompt waited";
  }
  // The carrier goes while the caller types: the key before it is no answer, and neither is a key
  // that comes after it.
  Start(false, true);
  fake::TheCaller.Type("y", 100);
  fake::TheCaller.Type("\r", 1100);
  fake::TheCaller.carrierUntilMs = 1000;
  EXPECT_EQ(PromptKey("? "), ' ');
  EXPECT_FALSE(PromptAnswered());
  EXPECT_EQ(PromptKey("? "), ' ');
  EXPECT_EQ(fake::TheCaller.sent, "? y");
  EXPECT_EQ(fake::TheConsole.messages, "");
}

TEST_F(DialogueTest, ALocalCallAnswersFromTheKeyboard) {
  Start(true, true);
  fake::TheConsole.keyboard = {"4", "abc", "", std::string(100, 'x'), "", "Mixed Case"};
  EXPECT_EQ(PromptKey("? "), '4');
  EXPECT_EQ(PromptKey("? "), 'A');
  EXPECT_EQ(PromptKey("? "), 13);
  EXPECT_EQ(Str(PromptLine("? ")), std::string(79, 'x'));
  EXPECT_EQ(Str(PromptLine("? ")), "");
  EXPECT_EQ(Str(PromptLine("? ")), "Mixed Case");
  EXPECT_EQ(fake::TheConsole.echo, "? \r\n? \r\n? \r\n? \r\n\r\n? \r\n\r\n? \r\n\r\n");
  EXPECT_EQ(fake::TheCaller.sent, "");
  EXPECT_EQ(fake::NowMs, 0u);
}

TEST_F(DialogueTest, TheEndOfTheKeyboardEndsTheDoorAndAFailureIsReported) {
  Start(true, true);
  EXPECT_EQ(fake::RunUntilExit([] { PromptKey("? "); }), 0);
  Start(true, true);
  fake::TheConsole.keyboardFails = true;
  EXPECT_EQ(fake::RunUntilExit([] { PromptLine("? "); }), 100);
  EXPECT_EQ(fake::TheConsole.messages, "Runtime error 100 at ConsoleReadLine.\n");
}

TEST_F(DialogueTest, APromptIsCutTo79Characters) {
  fake::TheCaller.Type("\r");
  PromptKey("0123456789012345678901234567890123456789012345678901234567890123456789012345678901234");
  EXPECT_EQ(fake::TheCaller.sent, "0123456789012345678901234567890123456789012345678901234567890123456789012345678\r\n");
}

}  // namespace
