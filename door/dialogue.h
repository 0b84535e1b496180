// The terminal dialogue: everything the caller sees and types passes through here. Text goes out
// through TransmitByte (or the local echo in a local call); prompts poll the receive ring every
// 50 milliseconds with a 30-second inactivity limit and a carrier watch.
#pragma once
#include <cstdint>

#include "base/bounded_text.h"

inline constexpr uint16_t PollInterval = 50;  // milliseconds
inline constexpr uint16_t PollLimit = 600;    // polls per wait: 30 seconds

void SendText(const BoundedText<255>& text);
void SendLine(const BoundedText<255>& text);
void SetColour(char letter);
// Appends the bytes that SetColour sends.
void AppendColour(BoundedText<255>& text, char letter);
void ClearScreen();
uint8_t PromptKey(const BoundedText<79>& prompt);
BoundedText<79> PromptLine(const BoundedText<79>& prompt);
