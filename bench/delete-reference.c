/* The delete's yardstick: a plain C program that rewrites the directory file without the lines whose
   first 20 bytes are the name filled to 20 with blanks, as the door does: the kept lines go to a work
   file beside it, straight from the read block in runs, which is synced and renamed over the file.

     delete-reference NAME FILE

   The work file is FILE.new. */
#include <stdio.h>
#include <stdlib.h>

#include "whole-lines.h"

enum { NameWidth = 20 };

static char Key[NameWidth];
static int Work = -1;

static void Write(const char *bytes, size_t count) {
  if (count > 0 && write(Work, bytes, count) != (ssize_t)count) exit(2);
}

/* Writes the kept runs among the whole lines of data; returns where the unfinished line starts. */
static const char *CarryOver(const char *data, const char *end) {
  const char *run = data, *line = data;
  for (const char *lineEnd; (lineEnd = memchr(line, '\n', (size_t)(end - line))) != NULL; line = lineEnd + 1) {
    if (lineEnd - line < NameWidth || memcmp(line, Key, NameWidth) != 0) continue;
    Write(run, (size_t)(line - run));
    run = lineEnd + 1;
  }
  Write(run, (size_t)(line - run));
  return line;
}

int main(int argc, char **argv) {
  if (argc != 3 || strlen(argv[1]) > NameWidth) {
    fprintf(stderr, "usage: delete-reference NAME FILE\n");
    return 2;
  }
  memset(Key, ' ', NameWidth);
  memcpy(Key, argv[1], strlen(argv[1]));
  char workPath[4096];
  snprintf(workPath, sizeof workPath, "%s.new", argv[2]);
  Work = open(workPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (Work < 0 || ReadWholeLines(argv[2], CarryOver) != 0) return 2;
  return fsync(Work) == 0 && close(Work) == 0 && rename(workPath, argv[2]) == 0 ? 0 : 2;
}
