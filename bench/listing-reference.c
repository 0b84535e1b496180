/* The listings' yardstick: a plain C program that reads the directory file in large blocks, finds the
   lines a listing shows and writes each to standard output as the door's row, the same bytes: the
   fields cut at the stored columns in their colours, control bytes shown as '.', CR LF after each.

     listing-reference text TEXT FILE   the lines that hold TEXT: found in the block, then its line
     listing-reference area CODE FILE   the lines whose area-code columns (23 to 25) are CODE
     listing-reference type TYPE FILE   the lines whose board-type columns (70 to 78) are TYPE

   A CR before the LF is the line's end too. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>

#include "whole-lines.h"

struct Field {
  int column, width;  /* the column counted from 1 */
  char colour;        /* the last digit of the foreground colour */
};
static const struct Field Fields[] = {{1, 20, '7'}, {23, 12, '3'}, {37, 5, '2'}, {44, 25, '6'}, {70, 8, '1'}};

static char Out[BlockSize];
static size_t OutFilled;

static void Flush(void) {
  if (OutFilled > 0 && write(1, Out, OutFilled) != (ssize_t)OutFilled) exit(2);
  OutFilled = 0;
}

static void Put(const char *bytes, size_t count) {
  if (OutFilled + count > sizeof Out) Flush();
  memcpy(Out + OutFilled, bytes, count);
  OutFilled += count;
}

static void ShowRow(const char *line, size_t length) {
  char colour[] = "\x1b[0;1;37;40m";
  for (size_t f = 0; f < sizeof Fields / sizeof Fields[0]; f++) {
    size_t from = (size_t)Fields[f].column - 1, count = length > from ? length - from : 0;
    if (count > (size_t)Fields[f].width) count = (size_t)Fields[f].width;
    colour[7] = Fields[f].colour;
    Put(colour, sizeof colour - 1);
    char shown[32];
    for (size_t i = 0; i < count; i++) {
      unsigned char c = (unsigned char)line[from + i];
      shown[i] = c < 32 || c == 127 ? '.' : (char)c;
    }
    Put(shown, count);
    Put(f + 1 < sizeof Fields / sizeof Fields[0] ? "  " : "\r\n", 2);
  }
}

static size_t LineLength(const char *line, const char *end) {
  return (size_t)(end - line) - (end > line && end[-1] == '\r');
}

/* The columns from column on, cut to width, are the wanted text. */
static int ColumnsAre(const char *line, size_t length, size_t column, size_t width, const char *wanted) {
  size_t from = column - 1, count = length > from ? length - from : 0;
  if (count > width) count = width;
  return count == strlen(wanted) && memcmp(line + from, wanted, count) == 0;
}

enum Mode { Text, AreaCode, BoardType };
static enum Mode Mode;
static const char *Wanted;

static int Matches(const char *line, size_t length) {
  switch (Mode) {
    case AreaCode: return ColumnsAre(line, length, 23, 3, Wanted);
    case BoardType: return ColumnsAre(line, length, 70, 9, Wanted);
    default: return 1; /* a line that the search found the text in */
  }
}

static const char *AfterLastLineEnd(const char *data, const char *end) {
  const char *last = memrchr(data, '\n', (size_t)(end - data));
  return last == NULL ? data : last + 1;
}

/* Lists the matching lines among the whole lines of data; returns where the unfinished line starts. */
static const char *ListLines(const char *data, const char *end) {
  size_t wantedLength = strlen(Wanted);
  const char *line = data;
  while (line < end) {
    if (Mode == Text) {
      const char *found = memmem(line, (size_t)(end - line), Wanted, wantedLength);
      if (found == NULL) return AfterLastLineEnd(line, end);
      line = AfterLastLineEnd(line, found);
    }
    const char *lineEnd = memchr(line, '\n', (size_t)(end - line));
    if (lineEnd == NULL) return line;
    size_t length = LineLength(line, lineEnd);
    if (Matches(line, length)) ShowRow(line, length);
    line = lineEnd + 1;
  }
  return line;
}

int main(int argc, char **argv) {
  static const char *const Modes[] = {[Text] = "text", [AreaCode] = "area", [BoardType] = "type"};
  int mode = 0;
  while (argc == 4 && mode < 3 && strcmp(argv[1], Modes[mode]) != 0) mode++;
  if (argc != 4 || mode == 3) {
    fprintf(stderr, "usage: listing-reference text|area|type TEXT FILE\n");
    return 2;
  }
  Mode = (enum Mode)mode;
  Wanted = argv[2];
  int status = ReadWholeLines(argv[3], ListLines);
  Flush();
  return status;
}
