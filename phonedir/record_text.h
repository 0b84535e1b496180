// Text for the sysop's records (PHONE.DEL's headers, the change log), put together in a buffer that
// the caller sized for it: plain texts, numbers in decimal, and the caller's names escaped.
#pragma once
#include <cstdint>
#include <type_traits>

#include "platform/platform.h"

// Wide enough for the record numbers where they are written, and no wider: a 32-bit division costs the
// PC's program bytes.
using Decimal = std::conditional_t<platform::NumbersDeletedRecords, uint32_t, uint16_t>;

// Each returns the end of what it put at at.
char* PutText(char* at, const char* text);
// n in decimal, in at least width digits (zeros before it).
char* PutNumber(char* at, Decimal n, uint8_t width = 1);
// The node ("node 3", or "node unknown"), then " by " and the caller: the name and the real name
// beside it, escaped, or "unknown" where the drop file names none.
inline constexpr uint16_t WhoRoom = 2 * 4 * 40 + 32;
char* PutWho(char* at);
