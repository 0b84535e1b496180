// Time on DOS. The prompts' delay and their wait made of it, counted on the timer's channel 0 with interrupts on, so that
// received bytes keep arriving meanwhile; the count is read far more often than once a round. The
// clock is the BIOS's count of timer ticks since midnight.
#include "door/dialogue.h"
#include "platform/dos/dos.h"
#include "platform/dos/pit.h"
#include "platform/pc_hardware.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { Channel0 = 0x40, TimerCommand = 0x43 };
enum : uint8_t { LatchChannel0 = 0x00 };

uint16_t LatchedCount() {
  pc::DisableInterrupts();
  pc::PortWrite(TimerCommand, LatchChannel0);
  uint8_t low = pc::PortRead(Channel0);
  uint8_t high = pc::PortRead(Channel0);
  pc::EnableInterrupts();
  return static_cast<uint16_t>(high << 8 | low);
}

}  // namespace

void platform::Delay(uint16_t ms) {
  uint32_t wanted = dos::PitClocksIn(ms), passed = 0;
  for (uint16_t last = LatchedCount(); passed < wanted;) {
    uint16_t now = LatchedCount();
    passed += dos::PitClocksBetween(last, now);
    last = now;
  }
}

// The PC counts its looks: the call's own end, when the line has stalled, is looked at after each.
bool platform::IdleWait(uint16_t emptyPolls, bool) {
  Delay(PollInterval);
  return emptyPolls + 1 < PollLimit;
}

// The count goes back to 0 at midnight: one span across it seems long.
uint16_t platform::Ticks() { return dos::FarWord(0x40, 0x6C); }
