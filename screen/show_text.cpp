// Colour-coded text output to the caller and the local console.
#include "screen/show_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/system/dos_text.h"

namespace screen {

namespace {

constexpr std::string_view kEsc = "\x1B";
constexpr std::string_view kReset = "\x1B[0m";
constexpr std::string_view kCrLf = "\r\n";
constexpr int kLastRow = 23;
constexpr int kLastCol = 80;
// The room ShowText keeps for its bytes from one text to the next; a longer text's goes back.
constexpr std::size_t kKeptTextBytes = 1024;

constexpr std::array<std::string_view, 16> kForeground = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
    "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
constexpr std::array<std::string_view, 8> kBackground = {"40m", "44m", "42m", "46m",
                                                         "41m", "45m", "43m", "47m"};

struct CodeCharacter {
  char ch;
  int colour;  // the darker colour is this minus 8
};
constexpr std::array<CodeCharacter, 7> kCodeCharacters = {
    {{'@', 11}, {'^', 12}, {'|', 13}, {'{', 14}, {'}', 15}, {'~', 9}, {'`', 10}}};

// Each byte's code colour, -1 for a byte that is no code character.
constexpr auto kCodeColours = [] {
  std::array<int, 256> table{};
  table.fill(-1);
  for (const CodeCharacter& code : kCodeCharacters) {
    table[static_cast<unsigned char>(code.ch)] = code.colour;
  }
  return table;
}();

int CodeColour(char ch) {
  return kCodeColours[static_cast<unsigned char>(ch)];
}

// The colour sequence that starts a run of text, with blinking worked in the way ANSI.SYS
// callers have always been sent it: for a dark foreground the reset digit becomes 5
// (ESC[5;3x;4ym); for a bright one the sequence is sent twice and the second copy's digit
// becomes 5, so the bold of the first copy stays.
void AppendAnsiColour(std::string& out, int foreground, int background, bool colourOn) {
  out += kEsc;
  if (!colourOn) {
    out += "[1;37;40m";
    return;
  }
  out += (foreground >= 0 && foreground <= 14) ? kForeground[foreground] : kForeground[15];
  out += (background >= 1 && background <= 7) ? kBackground[background] : kBackground[0];
}

void AppendRunColour(std::string& out, int foreground, int background, bool blink, bool colourOn) {
  const std::size_t start = out.size();
  AppendAnsiColour(out, foreground, background, colourOn);
  if (!blink) return;
  if (foreground >= 0 && foreground <= 7) {
    out[start + 2] = '5';
  } else if (foreground >= 8) {
    const std::size_t length = out.size() - start;
    out.append(length, '\0');
    std::copy_n(out.begin() + static_cast<std::ptrdiff_t>(start), length,
                out.begin() + static_cast<std::ptrdiff_t>(start + length));
    out[start + length + 2] = '5';
  }
}

// Text that BuildTextForms would pass through unchanged behind its colour.
bool WithoutColourCodes(std::string_view text, const TextStyle& style) {
  if (!style.colourCodes || style.rawEcho) return true;
  return std::none_of(text.begin(), text.end(), [](char ch) { return CodeColour(ch) >= 0; });
}

void AppendNumber(std::string& out, int n) {
  std::array<char, 12> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), n);
  out.append(digits.data(), result.ptr);
}

// ESC [ row ; column f
void AppendPosition(std::string& out, int row, int column) {
  out += "\x1B[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'f';
}

// One colour sequence at a time, built in the same buffer.
struct ColourScratch {
  std::string sequence;
  std::string_view Run(int foreground, int background, bool blink, bool colourOn) {
    sequence.clear();
    AppendRunColour(sequence, foreground, background, blink, colourOn);
    return sequence;
  }
};

// The coloured form under construction: bytes, and for each byte the index of the text
// character it came from (-1 for bytes of a colour sequence), so code characters are only
// ever looked for in the text and the plain form drops exactly what the coloured form used.
struct Marked {
  std::string bytes;
  std::vector<int> origin;

  void AppendSequence(std::string_view seq) {
    bytes += seq;
    origin.insert(origin.end(), seq.size(), -1);
  }
  void AppendFrom(const Marked& other, std::size_t from, std::size_t to) {
    bytes.append(other.bytes, from, to - from);
    origin.insert(origin.end(), other.origin.begin() + static_cast<std::ptrdiff_t>(from),
                  other.origin.begin() + static_cast<std::ptrdiff_t>(to));
  }
  bool IsText(std::size_t i) const { return i < bytes.size() && origin[i] >= 0; }
};

}  // namespace

std::string AnsiColour(int foreground, int background, bool colourOn) {
  std::string colour;
  AppendAnsiColour(colour, foreground, background, colourOn);
  return colour;
}

TextForms BuildTextForms(std::string_view text, const TextStyle& style, bool colourOn) {
  // Text without a single code character comes out as it went in, behind its colour: most
  // text is that, and it needs no marking byte by byte.
  if (WithoutColourCodes(text, style)) {
    TextForms forms;
    forms.coloured.reserve(24 + text.size());
    AppendRunColour(forms.coloured, style.foreground, style.background, style.blink, colourOn);
    forms.coloured += text;
    forms.plain = text;
    return forms;
  }
  ColourScratch colour;
  Marked coloured;
  Marked next;
  coloured.AppendSequence(colour.Run(style.foreground, style.background, style.blink, colourOn));
  coloured.bytes.reserve(coloured.bytes.size() + text.size());
  coloured.bytes += text;
  for (std::size_t i = 0; i < text.size(); ++i) coloured.origin.push_back(static_cast<int>(i));
  std::vector<bool> dropped(text.size(), false);

  if (style.colourCodes && !style.rawEcho) {
    std::size_t p = 0;
    while (p < coloured.bytes.size()) {
      const int codeColour = coloured.IsText(p) ? CodeColour(coloured.bytes[p]) : -1;
      if (codeColour < 0) {
        ++p;
        continue;
      }
      std::size_t q = p + 1;
      while (q < coloured.bytes.size() &&
             !(coloured.IsText(q) && coloured.bytes[q] == coloured.bytes[p])) {
        ++q;
      }
      if (q >= coloured.bytes.size()) {  // no partner: shown as it is
        ++p;
        continue;
      }
      auto prefixAt = [&](std::size_t back) -> char {
        if (p < back || !coloured.IsText(p - back)) return '\0';
        return coloured.bytes[p - back];
      };
      bool darker = false;
      bool segmentBlinks = false;
      std::size_t prefixLength = 0;
      const char one = prefixAt(1);
      const char two = prefixAt(2);
      if ((two == '%' && one == '*') || (two == '*' && one == '%')) {
        darker = segmentBlinks = true;
        prefixLength = 2;
      } else if (one == '*') {
        darker = true;
        prefixLength = 1;
      } else if (one == '%') {
        segmentBlinks = true;
        prefixLength = 1;
      }
      const int segmentColour = darker ? codeColour - 8 : codeColour;
      for (std::size_t k = p - prefixLength; k <= p; ++k) dropped[coloured.origin[k]] = true;
      dropped[coloured.origin[q]] = true;

      // The next form is built in the buffers of the one before last, so a text of many
      // pairs allocates only while its form grows.
      next.bytes.clear();
      next.origin.clear();
      const std::size_t start = p - prefixLength;
      next.AppendFrom(coloured, 0, start);
      next.AppendSequence(kReset);
      next.AppendSequence(colour.Run(segmentColour, style.background, segmentBlinks, colourOn));
      next.AppendFrom(coloured, p + 1, q);
      next.AppendSequence(kReset);
      next.AppendSequence(colour.Run(style.foreground, style.background, style.blink, colourOn));
      next.AppendFrom(coloured, q + 1, coloured.bytes.size());
      std::swap(coloured, next);
      p = start;  // pairs inside the segment are processed too
    }
  }

  TextForms forms;
  forms.coloured = std::move(coloured.bytes);
  forms.plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!dropped[i]) forms.plain += text[i];
  }
  return forms;
}

void SendToCaller(Display& display, std::string_view bytes) {
  if (display.Remote() && !bytes.empty()) display.port.SendText(bytes);
}

void KeepWindowHidden(Display& display) {
  if (display.keepingHidden) return;
  const platform::TextScreen& local = display.Local();
  platform::TextScreen& hidden = display.hidden;
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    for (int col = 1; col <= platform::TextScreen::kCols; ++col) {
      const platform::Cell cell = local.At(row, col);
      hidden.Put(row, col, cell.ch, cell.attr);
    }
  }
  hidden.SetWindow(1, kLastRow);
  hidden.SetCursor(local.CursorRow(), local.CursorCol());
  hidden.SetAttribute(local.Attribute());
  display.hiddenCons.CopyStateFrom(display.consoleAnsi);
  display.keepingHidden = true;
}

void WriteLocal(Display& display, int row, int column, std::string_view bytes) {
  // A local display that went off without being told is kept from here on.
  if (!display.LocalShown()) KeepWindowHidden(display);
  if (display.keepingHidden) {
    display.hidden.SetCursor(row, column);
    display.hiddenCons.Write(bytes);
  }
  if (!display.LocalShown()) return;
  display.Local().SetCursor(row, column);
  display.consoleAnsi.Write(bytes);
}

void ShowLocal(Display& display, std::string_view text, const TextStyle& style) {
  const int row = style.row;
  const int column = style.column;
  const int foreground = style.foreground + (style.blink ? kBlinking : 0);
  const int background = style.background;
  const bool newLine = style.newLine;
  platform::TextScreen& local = display.Local();
  if (row > 0 || column > 0) {
    local.SetCursor(row > 0 ? row : local.CursorRow(), column > 0 ? column : local.CursorCol());
  }
  local.SetAttribute(static_cast<std::uint8_t>(((foreground & 16) << 3) | ((background & 7) << 4) |
                                               (foreground & 15)));
  for (char ch : text) local.Teletype(static_cast<std::uint8_t>(ch));
  if (newLine) {
    local.Teletype('\r');
    local.Teletype('\n');
  }
}

void ClearLocal(Display& display) {
  platform::TextScreen& local = display.Local();
  local.ClearWindow(0x07);
  local.SetCursor(local.WindowTop(), 1);
}

void BeepLocal(Display& display) {
  display.Local().Teletype('\a');
}

void ShowText(Display& display, std::string_view textIn, const TextStyle& style) {
  std::int16_t& row = display.cursorRow;
  std::int16_t& column = display.cursorCol;
  if (style.row != 0) row = static_cast<std::int16_t>(std::clamp(style.row, -32768, 32767));
  if (style.column != 0) {
    column = static_cast<std::int16_t>(std::clamp(style.column, -32768, 32767));
  }

  std::string cased;
  if (style.caseMode == 1) {
    cased = platform::UpperCase(textIn);
  } else if (style.caseMode == -1) {
    cased = platform::LowerCase(textIn);
  }
  const std::string_view text = style.caseMode == 1 || style.caseMode == -1 ? cased : textIn;

  const bool colourOn = display.Colour();
  // Most text has no colour codes: its plain form is the text itself, its coloured form the
  // run's colour before it, both built straight into the output.
  const bool coded = !WithoutColourCodes(text, style);
  TextForms forms;
  if (coded) forms = BuildTextForms(text, style, colourOn);
  const std::string_view plain = coded ? std::string_view(forms.plain) : text;

  row = static_cast<std::int16_t>(std::clamp<int>(row, 1, kLastRow));
  column = static_cast<std::int16_t>(std::clamp<int>(column, 1, kLastCol));
  if (style.centre && plain.size() <= 80) {
    const int room = 80 - static_cast<int>(plain.size());
    column = static_cast<std::int16_t>(room < 2 ? 1 : room / 2);
  }

  std::string& output = display.textBytes;
  output.clear();
  if (display.Ansi()) {
    output.reserve(48 + (coded ? forms.coloured.size() : text.size()));
    AppendPosition(output, row, column);
    if (!colourOn) {
      output += plain;
    } else if (coded) {
      output += forms.coloured;
    } else {
      AppendRunColour(output, style.foreground, style.background, style.blink, colourOn);
      output += text;
    }
    output += kReset;
  } else {
    output = plain;
  }

  WriteLocal(display, row, column, output);
  if (display.Remote()) {
    if (style.beep) output += '\a';
    SendToCaller(display, output);
  }
  if (output.capacity() > kKeptTextBytes) std::string().swap(output);

  column = static_cast<std::int16_t>(
      std::min<std::size_t>(kLastCol, static_cast<std::size_t>(column) + plain.size()));
  if (style.newLine) NewLines(display, 1);
  display.Local().SetAttribute(0x0F);
}

void ClearScreen(Display& display, int background) {
  display.cursorRow = 1;
  display.cursorCol = 1;
  if (background >= 8 && background <= 15) {
    background -= 8;
  } else if (background >= 16 && background <= 23) {
    background -= 16;
  } else if (background >= 24 && background <= 31) {
    background -= 24;
  } else if (background >= 32) {
    background = 0;
  }
  const std::string sequence = AnsiColour(kWhite, background, display.Colour()) + "\x1B[2J";
  SendToCaller(display, display.Ansi() ? std::string_view(sequence) : "\f");
  WriteLocal(display, 1, 1, sequence + std::string(kCrLf));
  if (display.LocalShown()) {
    // The console's window is the caller's again.
    display.keepingHidden = false;
    if (display.drawStatusLine) display.drawStatusLine();
  }
}

void NewLines(Display& display, int count) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    SendToCaller(display, kCrLf);
    if (!display.LocalShown()) KeepWindowHidden(display);
    if (display.keepingHidden) display.hiddenCons.Write(kCrLf);
    if (display.LocalShown()) display.consoleAnsi.Write(kCrLf);
    if (++display.cursorRow > kLastRow) {
      display.cursorRow = kLastRow;
      // The caller gets one more line end at the bottom row. The rule spares a typed line that
      // is a lone CR, and none is: ENTER ends a line without being kept in it.
      SendToCaller(display, kCrLf);
    }
  }
  display.cursorCol = 1;
}

}  // namespace screen
