// The telnet filter of the telnet:N line. Two ways to drive it, by the first byte:
//  - raw: the bytes as they come, read whole and again in pieces of fuzzed sizes; the door must see
//    the same bytes however the reads fall, and never more than arrived;
//  - sender: the bytes are a script for a telnet peer that types data and mixes in commands, option
//    negotiations and sub-negotiations; the door must see exactly what was typed, with CR NUL and
//    CR LF as one CR.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/telnet.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

constexpr uint8_t Iac = posix::TelnetIac, Se = 240, Sb = 250, Will = 251;

std::string Received;
void Receive(uint8_t byte) { Received.push_back(static_cast<char>(byte)); }

std::string ReadInPieces(const std::string& wire, const std::vector<size_t>& pieces) {
  Received.clear();
  posix::TelnetReader reader;
  size_t at = 0;
  for (size_t piece : pieces) {
    size_t count = std::min(piece, wire.size() - at);
    posix::TelnetRead(reader, reinterpret_cast<const uint8_t*>(wire.data()) + at, static_cast<int>(count), Receive);
    at += count;
  }
  posix::TelnetRead(reader, reinterpret_cast<const uint8_t*>(wire.data()) + at, static_cast<int>(wire.size() - at),
                    Receive);
  return Received;
}

void Raw(fuzz::Input& input) {
  std::vector<size_t> pieces;
  for (int i = input.Between(0, 16); i > 0; i--) pieces.push_back(input.Between(0, 64));
  std::string wire = input.Rest();
  std::string whole = ReadInPieces(wire, {});
  FUZZ_CHECK(whole.size() <= wire.size(), "more bytes out than in");
  FUZZ_CHECK(ReadInPieces(wire, pieces) == whole, "the reads' boundaries changed what the door sees");
}

// The data a peer sends for one typed byte: a 0xFF is doubled.
void SendData(std::string& wire, uint8_t byte) {
  wire.push_back(static_cast<char>(byte));
  if (byte == Iac) wire.push_back(static_cast<char>(Iac));
}

void Sender(fuzz::Input& input) {
  std::string wire, typed;
  bool afterCr = false;
  while (!input.Empty()) {
    switch (input.Between(0, 3)) {
      case 0: {  // a byte the caller types
        uint8_t byte = input.Byte();
        SendData(wire, byte);
        if (!(afterCr && (byte == 0 || byte == '\n'))) typed.push_back(static_cast<char>(byte));
        afterCr = byte == '\r';
        break;
      }
      case 1:  // a command of its own: NOP, data mark, break, go ahead and the rest
        wire += {static_cast<char>(Iac), static_cast<char>(input.Between(Se, 249))};
        break;
      case 2:  // WILL, WONT, DO or DONT an option
        wire += {static_cast<char>(Iac), static_cast<char>(input.Between(Will, 254)),
                 static_cast<char>(input.Byte())};
        break;
      case 3: {  // a sub-negotiation with its own data
        wire += {static_cast<char>(Iac), static_cast<char>(Sb)};
        for (int n = input.Between(0, 8); n > 0; n--) SendData(wire, input.Byte());
        wire += {static_cast<char>(Iac), static_cast<char>(Se)};
        break;
      }
    }
  }
  FUZZ_CHECK(ReadInPieces(wire, {}) == typed, "the door did not see exactly what was typed");
  std::vector<size_t> pieces;
  for (size_t i = 1; i <= wire.size(); i += 1 + i % 5) pieces.push_back(1 + i % 3);
  FUZZ_CHECK(ReadInPieces(wire, pieces) == typed, "a command split across reads leaked");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input input(data, size);
  if (input.Byte() & 1) Sender(input);
  else Raw(input);
  return 0;
}
