// The receiver thread of the Linux lines, the analogue of the PC's receive interrupt: it reads the
// descriptor and hands every byte to the caller link's ring. It also notices the far side hanging up,
// once every byte before the end is in the ring, and rings the main thread's bell (wake.h) for both.
// It never takes a stop signal: they are blocked in it from its start.
// Beside it, the few pieces that every line on a descriptor shares.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/exit.h"
#include "platform/posix/messages.h"
#include "platform/posix/output.h"
#include "platform/posix/pacing.h"
#include "platform/posix/port_driver.h"
#include "platform/posix/wake.h"

namespace posix {
namespace {

// Each start and each stop makes a new generation: a thread whose generation has passed stops, even
// when the port is opened again before that thread has looked.
std::atomic<unsigned> Generation{0};
std::atomic<bool> HungUp{false};
// The write end of the running thread's stop pipe. The thread sleeps in poll with no time limit, on
// its descriptor and the pipe's read end; closing this end wakes it. Each end has one owner, so no
// descriptor is closed twice or used after another has taken its number.
int StopEnd = -1;

// What a start hands its thread, in one slot for every start, so that nothing is allocated. The
// thread posts Taken once it has its copy; a later start waits for that before it fills the slot
// again, so that the first start, at the door's start-up, waits for nothing.
struct Start {
  Receiver receiver;
  int stop;
  unsigned generation;
};
Start Starting;
sem_t Taken;
bool TakenReady = false;
bool SlotInUse = false;
// The thread needs a few frames and a block of 256 bytes. The system's default (the stack limit, 8 MiB
// here) made its start a tenth of a millisecond slower, most of the door's start-up beyond a plain
// program's.
constexpr size_t StackBytes = 256 * 1024;

void Run(Receiver receiver, int stop, unsigned generation) {
  uint8_t bytes[256];
  auto current = [generation] { return Generation.load() == generation; };
  for (;;) {
    pollfd want[2] = {{receiver.fd, POLLIN, 0}, {stop, POLLIN, 0}};
    int ready = poll(want, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || want[1].revents != 0 || !current()) break;
    ssize_t got = read(receiver.fd, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0 || !current()) break;
    if (receiver.filter) receiver.filter(bytes, static_cast<int>(got), receiver.receive);
    else for (ssize_t i = 0; i < got; i++) receiver.receive(bytes[i]);
    RingBell();
  }
  if (current()) HungUp.store(true);
  RingBell();
  close(stop);
}

void* RunStarted(void*) {
  Start start = Starting;
  sem_post(&Taken);
  Run(start.receiver, start.stop, start.generation);
  return nullptr;
}

// A port whose thread the system refuses can take no byte: it is as if the far side had hung up.
void Spawn(const Start& start) {
  if (!TakenReady) TakenReady = sem_init(&Taken, 0, 0) == 0;
  if (SlotInUse)
    while (sem_wait(&Taken) != 0 && errno == EINTR) {
    }
  pthread_attr_t attributes;
  pthread_t thread;
  Starting = start;
  pthread_attr_init(&attributes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attributes, StackBytes);
  sigset_t before = BlockStopSignals();
  SlotInUse = TakenReady && pthread_create(&thread, &attributes, RunStarted, nullptr) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  if (!SlotInUse) {
    if (start.stop >= 0) close(start.stop);
    HungUp.store(true);
  }
}

}  // namespace

void StartReceiver(const Receiver& receiver) {
  HungUp.store(false);
  int stop[2] = {-1, -1};
  if (pipe2(stop, O_CLOEXEC) != 0) stop[0] = stop[1] = -1;  // poll skips -1; the generation still stops it
  StopEnd = stop[1];
  Spawn({.receiver = receiver, .stop = stop[0], .generation = ++Generation});
}

void StopReceiver() {
  ++Generation;
  if (StopEnd >= 0) close(StopEnd);
  StopEnd = -1;
}

bool ReceiverHungUp() { return HungUp.load(); }

uint16_t PutUntilHangUp(int fd, const uint8_t* bytes, uint16_t count) {
  return ReceiverHungUp() ? 0 : PutWhatFits(fd, bytes, count);
}

uint8_t UpUntilHangUp() { return ReceiverHungUp() ? platform::ClearToSend : platform::ClearToSend | platform::CarrierDetect; }

bool ParseDescriptor(const char* text, int* fd) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value > 1 << 20) return false;
  *fd = static_cast<int>(value);
  return true;
}

bool SelectDescriptor(const char* value, const char* prefix, int* fd, bool* usable) {
  size_t length = std::strlen(prefix);
  if (std::strncmp(value, prefix, length) != 0) return false;
  *usable = ParseDescriptor(value + length, fd) && fcntl(*fd, F_GETFD) != -1;
  if (!*usable) Tell("phonedoor: %s is not an open descriptor; the port is absent", value);
  return true;
}

bool RoomForAByte() { return LineHasRoom(1); }

void StopLine() {
  StopReceiver();
  CloseLineOutput();
}

uint16_t NoneAtOnce(const uint8_t*, uint16_t) { return 0; }

void NoControl() {}
bool AlwaysOn() { return true; }
bool AlwaysOff() { return false; }

}  // namespace posix
