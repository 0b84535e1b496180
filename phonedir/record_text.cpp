// Text for the sysop's records; see record_text.h.
#include "phonedir/record_text.h"

#include "base/sysop_text.h"
#include "door/drop_file.h"

namespace {

char* PutEscaped(char* at, const BoundedText<CallerNameLength>& name) {
  return at + EscapeText(name.chars, name.length, at, 4 * CallerNameLength + 1);
}

}  // namespace

// The terminating NUL is not copied, so puts can be chained and the caller ends the text.
char* PutText(char* at, const char* text) {
  while (*text) *at++ = *text++;
  return at;
}

char* PutNumber(char* at, Decimal n, uint8_t width) {
  // Ten digits hold the largest 32-bit value, 4294967295; width must not exceed 10 either.
  char reversed[10];
  uint8_t count = 0;
  // Digits come out lowest first, at least one even for 0: 7 in width 3 is stored as 7, 0, 0 and
  // copied backwards as 007.
  do {
    reversed[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n || count < width);
  while (count) *at++ = reversed[--count];
  return at;
}

char* PutWho(char* at) {
  at = PutText(at, "node ");
  // Node 0 stands for no known node.
  at = Caller.node ? PutNumber(at, Caller.node) : PutText(at, "unknown");
  at = PutText(at, " by ");
  if (Caller.name.Empty()) return PutText(at, "unknown");
  at = PutEscaped(at, Caller.name);
  if (Caller.realName.Empty()) return at;
  return PutText(PutEscaped(PutText(at, " ("), Caller.realName), ")");
}
