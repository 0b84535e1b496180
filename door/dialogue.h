// The terminal dialogue: everything the caller sees and types passes through here. Text goes out
// through TransmitByte (or the local echo in a local call). A prompt takes what is in the receive
// ring at once and waits (platform::IdleWait) only while it is empty, with a 30-second inactivity
// limit and a carrier watch. What the caller typed before the carrier went still counts: a prompt
// ends for the lost carrier only once the ring is empty, and is answered only when its CR came
// first.
#pragma once
#include <cstdint>

#include "base/bounded_text.h"

inline constexpr uint16_t PollInterval = 50;  // milliseconds
inline constexpr uint16_t PollLimit = 600;    // polls per wait: 30 seconds

// A prompt: a longer text is cut to its first 79 bytes before it is sent.
using PromptText = BoundedText<79>;
// What PromptLine hands back: the first 79 bytes typed before the Enter, control bytes left out (they
// are not echoed either); the later ones are echoed and dropped. An Enter is a CR, with a NUL or an LF
// right after it belonging to it (the form telnet clients and some terminals send).
using AnswerLine = BoundedText<79>;

void SendText(const BoundedText<255>& text);
void SendLine(const BoundedText<255>& text);
void SetColour(char letter);
// Appends the bytes that SetColour sends.
void AppendColour(BoundedText<255>& text, char letter);
void ClearScreen();
// A prompt the carrier cut short has no answer: PromptKey gives a blank, PromptLine an empty line.
uint8_t PromptKey(const PromptText& prompt);
AnswerLine PromptLine(const PromptText& prompt);
// Whether the last prompt was answered, false when the carrier went before its CR; a local call's
// always are.
bool PromptAnswered();
