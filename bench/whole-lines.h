/* The C yardsticks' reading: a file in large blocks, each handed on as its whole lines, the unfinished
   last line carried over to the next block. Lines end in LF, as in the files the bench writes: bytes
   after the last LF are no line. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

enum { BlockSize = 1 << 20, LongestLine = 4096 };

/* Takes the whole lines of data up to end; returns where the unfinished line starts. */
typedef const char *(*WholeLines)(const char *data, const char *end);

static char Block[LongestLine + BlockSize];

/* 0, or 2 when the file cannot be read or has a line longer than LongestLine. */
static int ReadWholeLines(const char *path, WholeLines take) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) return 2;
  size_t kept = 0;
  for (;;) {
    ssize_t got = read(fd, Block + kept, BlockSize);
    if (got < 0) return 2;
    if (got == 0) break;
    const char *end = Block + kept + got;
    const char *rest = take(Block, end);
    kept = (size_t)(end - rest);
    if (kept > LongestLine) return 2;
    memmove(Block, rest, kept);
  }
  return close(fd) == 0 ? 0 : 2;
}
