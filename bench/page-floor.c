/* The paged listings' floor: a small C program that does, page after page, only the system work that
   a page costs the door under its fixed rules, with no file and no rows. Each page's bytes go out in
   one write to the line (descriptor 3) and one to the local echo (standard output) before the first
   wait; the answer is waited for as the door waits at a prompt, a look at the keys received and then
   a 50-ms sleep, three times a page (before the "Y", after it, after the Enter), the "Y" echoed on
   both; a thread sleeps in poll on the line and hands the caller's keys over, as the door's receiver
   does. Its CPU for some pages less that for none is what those pages cost before the door reads a
   byte of its file.

     page-floor PAGES BYTES   PAGES pages of BYTES bytes each, the last 16 "Continue (Y/N)? " */
#include <poll.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { Line = 3, RingSize = 256, PollMs = 50 };

static unsigned char Ring[RingSize];
static atomic_uint Head, Tail;

static void *Receive(void *unused) {
  (void)unused;
  unsigned char bytes[256];
  for (;;) {
    struct pollfd want = {Line, POLLIN, 0};
    if (poll(&want, 1, -1) < 0) continue;
    ssize_t got = read(Line, bytes, sizeof bytes);
    if (got <= 0) _exit(0);
    for (ssize_t i = 0; i < got; i++) {
      unsigned head = atomic_load(&Head);
      Ring[head % RingSize] = bytes[i];
      atomic_store(&Head, head + 1);
    }
  }
  return NULL;
}

static int Take(unsigned char *byte) {
  unsigned tail = atomic_load(&Tail);
  if (tail == atomic_load(&Head)) return 0;
  *byte = Ring[tail % RingSize];
  atomic_store(&Tail, tail + 1);
  return 1;
}

/* What is gathered goes out on both before each wait, as the door's output does. */
static unsigned char Gathered[65536];
static size_t Filled;

static void Gather(const void *bytes, size_t count) {
  memcpy(Gathered + Filled, bytes, count);
  Filled += count;
}

static void Flush(void) {
  if (Filled == 0) return;
  if (write(Line, Gathered, Filled) < 0 || write(1, Gathered, Filled) < 0) _exit(1);
  Filled = 0;
}

static void Sleep(void) {
  struct timespec poll = {0, PollMs * 1000000L};
  nanosleep(&poll, NULL);
}

static unsigned char WaitForKey(void) {
  unsigned char key;
  for (;;) {
    int got = Take(&key);
    Flush();
    Sleep();
    if (got) return key;
  }
}

/* The key, and the Enter after it; the key is echoed. */
static unsigned char Answer(void) {
  unsigned char key = WaitForKey();
  Gather(&key, 1);
  WaitForKey();
  Gather("\r\n", 2);
  return key;
}

int main(int argc, char **argv) {
  if (argc != 3) return 2;
  long pages = atol(argv[1]);
  size_t bytes = (size_t)atol(argv[2]);
  static const char Prompt[] = "Continue (Y/N)? ";
  if (bytes < sizeof Prompt || bytes > sizeof Gathered / 2) return 2;
  static char page[sizeof Gathered / 2];
  memset(page, '.', bytes);
  memcpy(page + bytes - (sizeof Prompt - 1), Prompt, sizeof Prompt - 1);
  pthread_t receiver;
  if (pthread_create(&receiver, NULL, Receive, NULL) != 0) return 1;
  for (long i = 0; i < pages; i++) {
    Gather(page, bytes);
    if (Answer() != 'Y') return 1;
  }
  static const char End[] = "END OF FILE\r\n(M)enu or (E)xit? ";
  Gather(End, sizeof End - 1);
  Answer();
  Flush();
  return 0;
}
