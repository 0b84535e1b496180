// The terminal dialogue over the caller link; see dialogue.h.
#include "door/dialogue.h"

#include "base/runtime_error.h"
#include "door/caller_link.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t BS = 8;
constexpr uint8_t DEL = 127;

struct ColourRow {
  char letter;
  char code;  // the last digit of the foreground colour
};
constexpr ColourRow Colours[] = {{'R', '1'}, {'Y', '3'}, {'P', '5'}, {'W', '7'},
                                 {'B', '4'}, {'G', '2'}, {'C', '6'}};

// The colour in bright on black.
struct ColourBytes {
  uint8_t bytes[12];
};
const ColourRow* ColourOf(char letter) {
  for (const ColourRow& row : Colours)
    if (row.letter == letter) return &row;
  return nullptr;
}

constexpr ColourBytes SequenceOf(const ColourRow& row) {
  return {{27, '[', '0', ';', '1', ';', '3', static_cast<uint8_t>(row.code), ';', '4', '0', 'm'}};
}

// A control byte typed by the caller is never echoed: it would reach the sysop's terminal as is.
void EchoTyped(uint8_t c) {
  if (!IsControlByte(c)) TransmitByte(c);
}

// Whether the last prompt had its answer.
constinit bool Answered = true;

// One wait for a byte: one that is there is taken at once, and the wait sleeps only while the ring is
// empty. The bytes that came before the carrier went are the caller's, so a lost carrier ends the
// wait (false) only once the ring is empty, looked at again after the carrier. The inactivity limit
// ends the door here, and so does a line that has taken nothing for as long.
bool WaitForByte(uint8_t& byte) {
  for (uint16_t polls = 0;; polls++) {
    if (ReceiveByte(byte)) return true;
    if (!CarrierPresent()) {
      SayHowTheCallEnds("a hang-up");
      return ReceiveByte(byte);
    }
    if (!platform::IdleWait(polls, LineStalled())) {
      SayHowTheCallEnds("the inactivity limit");
      DoorExit();
    }
    EndCallIfStalled();
  }
}

// Whether the caller's last byte was a CR.
constinit bool AfterCr = false;

// One wait for a key. An Enter is a CR, or a CR and a NUL (telnet clients on a raw line), or a CR and
// an LF (a terminal set to send both): the byte after the CR belongs to that Enter, whenever it comes,
// and is never a key of the next prompt.
bool WaitForKey(uint8_t& byte) {
  for (;;) {
    if (!WaitForByte(byte)) return false;
    bool endsEnter = AfterCr && (byte == 0 || byte == LF);
    AfterCr = byte == CR;
    if (!endsEnter) return true;
  }
}

// A control byte typed into an answer is not kept (nor echoed): an arrow key's escape sequence or a
// NUL would make a search or a delete match nothing, a Ctrl-Z in a stored field would end the file's
// data for every reader, and an escape sequence would reach every later caller who lists it.
bool KeepTyped(AnswerLine& answer, uint8_t c) {
  if (IsControlByte(c)) return false;
  answer.Append(c);
  return true;
}

uint16_t ReadKeyboardLine(uint8_t* out, uint16_t cap) {
  uint16_t length = 0;
  switch (platform::ConsoleReadLine(out, cap, &length)) {
    case platform::KeyboardLine::Typed: return length;
    case platform::KeyboardLine::Ended: DoorExit();  // nobody is left at the keyboard
    case platform::KeyboardLine::Failed: break;
  }
  RuntimeError(platform::ErrDiskRead, "ConsoleReadLine");
}

// Many terminals (Linux telnet, PuTTY) send DEL for the Backspace key: both erase.
bool IsErase(uint8_t c) { return c == BS || c == DEL; }

uint8_t UpperKey(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

void SendText(const BoundedText<255>& text) {
  if (Settings.LocalFlag) LocalEcho(text.chars, text.Length());
  else TransmitBytes(text.chars, text.Length());
}

void SendLine(const BoundedText<255>& text) {
  SendText(text);
  SendText("\r\n");
}

void SetColour(char letter) {
  if (const ColourRow* row = ColourOf(letter)) {
    const ColourBytes sequence = SequenceOf(*row);
    TransmitBytes(sequence.bytes, sizeof sequence.bytes);
  }
}

void AppendColour(BoundedText<255>& text, char letter) {
  if (const ColourRow* row = ColourOf(letter))
    for (uint8_t byte : SequenceOf(*row).bytes) text.Append(byte);
}

void ClearScreen() {
  platform::ConsoleClear();
  SendLine(Settings.AnsiFlag ? BoundedText<255>("\x1b[2J") : BoundedText<255>("^J"));
}

bool PromptAnswered() { return Answered; }

uint8_t PromptKey(const PromptText& prompt) {
  uint8_t key = ' ';
  SendText(prompt);
  if (Settings.LocalFlag) {
    uint8_t typed[1];
    key = ReadKeyboardLine(typed, 1) == 0 ? CR : typed[0];
  } else {
    uint8_t byte = 0;
    while ((Answered = WaitForKey(byte)) && byte != CR) {
      if (IsErase(byte)) SendText("\b \b");
      else {
        key = byte;
        EchoTyped(byte);
      }
    }
    if (!Answered) key = ' ';
  }
  key = UpperKey(key);
  SendText("\r\n");
  return key;
}

AnswerLine PromptLine(const PromptText& prompt) {
  SendText(prompt);
  AnswerLine answer;
  if (Settings.LocalFlag) {
    AnswerLine typed;
    typed.length = static_cast<uint8_t>(ReadKeyboardLine(typed.chars, AnswerLine::Capacity));
    for (uint16_t i = 0; i < typed.Length(); i++) KeepTyped(answer, typed[i]);
  } else {
    uint8_t byte = 0;
    while ((Answered = WaitForKey(byte)) && byte != CR) {
      if (!IsErase(byte)) {
        if (KeepTyped(answer, byte)) TransmitByte(byte);
      } else if (!answer.Empty()) {
        answer.DropLast();
        SendText("\b \b");
      }
    }
    if (!Answered) answer = AnswerLine();
  }
  SendLine("\r\n");
  return answer;
}
