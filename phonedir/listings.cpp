// The listings and searches; see listings.h. Lines are matched as they are stored, never through
// their cut fields, and only a line that is shown is cut; the directory file is closed on every way
// back to the menu.
#include "phonedir/listings.h"

#include "base/byte_scan.h"
#include "door/caller_link.h"
#include "door/dialogue.h"

namespace {

constexpr int16_t RowsPerPage = 15;
constexpr uint16_t BoxInside = 75;  // bars between the corners: the box is 77 columns wide
constexpr uint16_t AreaCodeWidth = 3, BoardTypeWidth = 9;
constexpr char BoxColour[] = "\x1b[0;1;34;40m";
constexpr char AsteriskNote[] = "              * An asterisk indicates a local phone number *";
// What a row shows for a control byte of a stored line.
constexpr uint8_t StandIn = '.';

constinit TextFile Listing;

// The colours are for callers with ANSI; the others get the same text without them.
void InColour(char colour) {
  if (Settings.AnsiFlag) SetColour(colour);
}

BoundedText<255> Border(bool ansi, uint8_t left, uint8_t right) {
  BoundedText<255> line = ansi ? BoundedText<255>(BoxColour) : BoundedText<255>();
  line.Append(left);
  for (uint16_t i = 0; i < BoxInside; i++) line.Append(0xC4);
  line.Append(right);
  return line;
}

// A line written by other means than the add dialogue may hold control bytes; sent as they are, they
// would drive the caller's terminal and, through the local echo, the sysop's screen. The field and the
// two bytes after it (the blanks between the columns, or the row's CR LF) go as one text.
void AppendField(BoundedText<255>& text, const uint8_t* bytes, uint16_t length, const char* after) {
  for (uint16_t i = 0; i < length; i++) text.Append(IsControlByte(bytes[i]) ? StandIn : bytes[i]);
  text.Append(static_cast<uint8_t>(after[0]));
  text.Append(static_cast<uint8_t>(after[1]));
}

void SendField(char colour, const uint8_t* bytes, uint16_t length, const char* after) {
  InColour(colour);
  BoundedText<255> text;
  AppendField(text, bytes, length, after);
  SendText(text);
}

template <uint16_t N>
void SendField(char colour, const BoundedText<N>& field, const char* after = "  ") {
  SendField(colour, field.chars, field.Length(), after);
}

// Where the line takes runs at once, a row goes as one text with its colours in it, for a text's way
// to the line costs more than its bytes.
template <uint16_t N>
void AppendField(BoundedText<255>& row, char colour, const BoundedText<N>& field, const char* after = "  ") {
  if (Settings.AnsiFlag) AppendColour(row, colour);
  AppendField(row, field.chars, field.Length(), after);
}

BoundedText<255> RowText(const DirectoryEntry& entry) {
  BoundedText<255> row;
  AppendField(row, 'W', entry.Name);
  AppendField(row, 'Y', entry.Phone);
  AppendField(row, 'G', entry.Baud);
  AppendField(row, 'C', entry.Hours);
  AppendField(row, 'R', entry.System, "\r\n");
  return row;
}

// The characters of a stored line from a column on, cut to width, are the wanted text.
bool ColumnsAre(const DirectoryLine& line, uint16_t column, uint16_t width, const BoundedText<20>& wanted) {
  uint16_t from = column - 1;
  uint16_t count = line.Length() > from ? line.Length() - from : 0;
  if (count > width) count = width;
  if (count != wanted.Length()) return false;
  for (uint16_t i = 0; i < count; i++)
    if (line[from + i] != wanted[i]) return false;
  return true;
}

bool Occurs(const BoundedText<20>& text, const DirectoryLine& line) {
  return text.Empty() || FindText(line.chars, uint16_t{0}, line.Length(), text.chars, text.Length()) < line.Length();
}

bool Matches(ListingKind kind, const BoundedText<20>& wanted, const DirectoryLine& line) {
  switch (kind) {
    case ListingKind::Every: return true;
    case ListingKind::AreaCode: return ColumnsAre(line, PhoneColumn, AreaCodeWidth, wanted);
    case ListingKind::BoardType: return ColumnsAre(line, SystemColumn, BoardTypeWidth, wanted);
    default: return !line.Empty() && Occurs(wanted, line);
  }
}

// The question of the kind, its answer in the form that is compared with the stored lines.
BoundedText<20> AskFor(ListingKind kind) {
  if (kind == ListingKind::Every) return {};
  InColour('W');
  switch (kind) {
    case ListingKind::AreaCode: {
      BoundedText<AreaCodeWidth> code(PromptLine("          Which area code (Local = '*')? "));
      // The area-code columns of a local number hold "*" and two blanks.
      return code == BoundedText<1>("*") ? BoundedText<20>("*  ") : BoundedText<20>(code);
    }
    case ListingKind::BoardType:
      return UpperText(BoundedText<BoardTypeWidth>(PromptLine("          Which board system? ")));
    default: return UpperText(BoundedText<20>(PromptLine("          Search string: ")));
  }
}

// A blank line, then the question in yellow; the key the caller gives.
uint8_t AskKey(const PromptText& question) {
  SendLine("  ");
  InColour('Y');
  return PromptKey(question);
}

// After a full page: true when the caller wants the next one, which starts on a fresh screen.
bool NextPage() {
  if (AskKey("Continue (Y/N)? ") != 'Y') return false;
  ClearScreen();
  ShowListHeader();
  return true;
}

void EndOfListing() {
  SendLine("  ");
  InColour('C');
  SendLine("END OF FILE");
  if (AskKey("(M)enu or (E)xit? ") != 'M') {
    // A hang-up at the question was said when it came.
    if (platform::KeepsChangeLog && CarrierPresent()) SayHowTheCallEnds("the caller left at the end of a listing");
    DoorExit();
  }
}

}  // namespace

void ShowListHeader() {
  bool ansi = Settings.AnsiFlag;
  SendLine(Border(ansi, 0xDA, 0xBF));
  if (ansi) {
    SendText("\xB3      \x1b[37mName          \x1b[33mTelephone   \x1b[32mMax Baud   \x1b[36mOperating Times         ");
    SendLine("\x1b[31mSystem\x1b[0;1;34;40m  \xB3");
  } else {
    SendLine("\xB3      Name          Telephone   Max Baud   Operating Times         System  \xB3");
  }
  SendLine(Border(ansi, 0xC0, 0xD9));
  InColour('W');
  SendLine(AsteriskNote);
  SendLine("  ");
}

void ShowEntryRow(const DirectoryEntry& entry) {
  if constexpr (platform::LineTakesRuns) {
    SendText(RowText(entry));
    return;
  }
  SendField('W', entry.Name);
  SendField('Y', entry.Phone);
  SendField('G', entry.Baud);
  SendField('C', entry.Hours);
  SendField('R', entry.System, "\r\n");
}

void ListEntries(ListingKind kind) {
  if (!OpenDirectoryForReading(Listing)) {
    SendLine("No listings available");
    return;
  }
  BoundedText<20> wanted = AskFor(kind);
  ClearScreen();
  ShowListHeader();
  // A search, or a listing of the lines whose columns hold the text, passes over the lines without
  // the text at block speed; the lines it stops at are tested as every line is.
  bool skipping = kind != ListingKind::Every && !wanted.Empty();
  int16_t shown = 0;
  for (;;) {
    if (skipping) SkipDirectoryLinesWithout(Listing, wanted);
    if (DirectoryAtEnd(Listing)) break;
    ReadDirectoryLine(Listing, EntryLine);
    if (!Matches(kind, wanted, EntryLine)) continue;
    Entry = SplitEntryLine(EntryLine);
    ShowEntryRow(Entry);
    if (++shown < RowsPerPage) continue;
    shown = 0;
    if (!NextPage()) {
      CloseDirectory(Listing);
      return;
    }
  }
  CloseDirectory(Listing);
  EndOfListing();
}

void ListAllEntries() { ListEntries(ListingKind::Every); }

void ListByAreaCode() { ListEntries(ListingKind::AreaCode); }

void ListByBoardType() { ListEntries(ListingKind::BoardType); }

void SearchEntries() { ListEntries(ListingKind::Search); }
