// Colour-coded text output to the caller and the local console.
#include "screen/show_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "platform/system/dos_text.h"

namespace screen {

namespace {

constexpr std::string_view kReset = "\x1B[0m";
constexpr std::string_view kCrLf = "\r\n";
constexpr int kLastRow = 23;
constexpr int kLastCol = 80;
// The room ShowText keeps for its bytes from one text to the next; a longer text's goes back.
constexpr std::size_t kKeptTextBytes = 1024;

// PC colour numbers to the digit of an ANSI colour (black red green yellow blue magenta cyan
// white).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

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

// One colour sequence, ESC[intensity;3f;4bm, as its three parameters.
using ColourParams = std::array<int, 3>;

// ESC + foreground sequence + background sequence: bright colours (8 to 15) with intensity 1,
// a foreground out of range as white, a background out of range as black; with colour off
// every colour is white on black.
ColourParams ColourOf(int foreground, int background, bool colourOn) {
  if (!colourOn) return {1, 37, 40};
  const int fg = (foreground >= 0 && foreground <= 14) ? foreground : 15;
  const int bg = (background >= 1 && background <= 7) ? background : 0;
  return {fg >= 8 ? 1 : 0, 30 + kPcToAnsi[static_cast<std::size_t>(fg & 7)],
          40 + kPcToAnsi[static_cast<std::size_t>(bg)]};
}

// The colour sequence that starts a run of text, with blinking worked in the way ANSI.SYS
// callers have always been sent it: for a dark foreground the reset digit becomes 5
// (ESC[5;3x;4ym); for a bright one the sequence is sent twice and the second copy's digit
// becomes 5, so the bold of the first copy stays.
struct RunColour {
  int count = 1;
  std::array<ColourParams, 2> sequences{};
};

RunColour RunColourOf(int foreground, int background, bool blink, bool colourOn) {
  RunColour run;
  run.sequences[0] = ColourOf(foreground, background, colourOn);
  if (!blink) return run;
  if (foreground >= 0 && foreground <= 7) {
    run.sequences[0][0] = 5;
  } else if (foreground >= 8) {
    run.sequences[1] = run.sequences[0];
    run.sequences[1][0] = 5;
    run.count = 2;
  }
  return run;
}

// The bytes of the few sequences in front of a text, put together on the stack: a position
// and at most two colour sequences.
class SequenceBytes {
 public:
  void Put(char ch) { bytes_[size_++] = ch; }
  void Number(int n) {
    const auto result = std::to_chars(bytes_.data() + size_, bytes_.data() + bytes_.size(), n);
    size_ = static_cast<std::size_t>(result.ptr - bytes_.data());
  }
  // ESC [ row ; column f
  void Position(int row, int column) {
    Put('\x1B');
    Put('[');
    Number(row);
    Put(';');
    Number(column);
    Put('f');
  }
  void Colour(const ColourParams& params) {
    Put('\x1B');
    Put('[');
    Number(params[0]);
    Put(';');
    Number(params[1]);
    Put(';');
    Number(params[2]);
    Put('m');
  }
  void Run(const RunColour& run) {
    for (int i = 0; i < run.count; ++i) Colour(run.sequences[static_cast<std::size_t>(i)]);
  }
  std::string_view View() const { return {bytes_.data(), size_}; }

 private:
  // A position of two five-digit numbers and two colour sequences of at most 15 bytes.
  std::array<char, 48> bytes_{};
  std::size_t size_ = 0;
};

void AppendRunColour(std::string& out, int foreground, int background, bool blink, bool colourOn) {
  SequenceBytes sequence;
  sequence.Run(RunColourOf(foreground, background, blink, colourOn));
  out += sequence.View();
}

// Text that BuildTextForms would pass through unchanged behind its colour.
bool WithoutColourCodes(std::string_view text, const TextStyle& style) {
  if (!style.colourCodes || style.rawEcho) return true;
  return std::none_of(text.begin(), text.end(), [](char ch) { return CodeColour(ch) >= 0; });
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
  SequenceBytes sequence;
  sequence.Colour(ColourOf(foreground, background, colourOn));
  return std::string(sequence.View());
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

namespace {

// Gives the local console's screen, and the hidden copy of the call's window while one is
// kept, the same drawing: `draw(screen, driver)`.
template <typename Draw>
void DrawOnLocalScreens(Display& display, Draw draw) {
  // A local display that went off without being told is kept from here on.
  if (!display.LocalShown()) KeepWindowHidden(display);
  if (display.keepingHidden) draw(display.hidden, display.hiddenCons);
  if (!display.LocalShown()) return;
  draw(display.Local(), display.consoleAnsi);
}

// The local copy of a shown text: the bytes the console's driver is given at (row, column),
// and, when those are known to be no more than a position at (row, column), the run's colour
// sequences, glyphs and a reset, those pieces, so a driver between sequences is given them
// straight, as it would have read them from the bytes.
struct LocalText {
  int row = 1;
  int column = 1;
  std::string_view bytes;
  bool inPieces = false;
  RunColour run{0, {}};
  std::string_view glyphs;
  bool reset = false;
};

constexpr std::array<int, 1> kResetParams = {0};

void DrawLocalText(Display& display, const LocalText& text) {
  DrawOnLocalScreens(display, [&](platform::TextScreen& screen, platform::AnsiDriver& driver) {
    screen.SetCursor(text.row, text.column);
    if (!text.inPieces || !driver.Idle()) {
      driver.Write(text.bytes);
      return;
    }
    // The position sequence would put the cursor where it already is.
    for (int i = 0; i < text.run.count; ++i) {
      driver.SelectGraphics(text.run.sequences[static_cast<std::size_t>(i)]);
    }
    driver.DrawGlyphs(text.glyphs);
    if (text.reset) driver.SelectGraphics(kResetParams);
  });
}

}  // namespace

void WriteLocal(Display& display, int row, int column, std::string_view bytes) {
  LocalText text;
  text.row = row;
  text.column = column;
  text.bytes = bytes;
  DrawLocalText(display, text);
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

  // The caller's bytes: position, colour, text, reset, or the plain text alone. The local
  // copy is the same bytes, or, for text without codes, the pieces they are made of.
  LocalText local;
  local.row = row;
  local.column = column;
  std::string& output = display.textBytes;
  output.clear();
  if (display.Ansi()) {
    SequenceBytes prefix;
    prefix.Position(row, column);
    std::string_view body = plain;
    if (colourOn) {
      if (coded) {
        body = forms.coloured;
      } else {
        local.run = RunColourOf(style.foreground, style.background, style.blink, colourOn);
        prefix.Run(local.run);
        body = text;
      }
    }
    output.reserve(prefix.View().size() + body.size() + kReset.size() + 1);
    output += prefix.View();
    output += body;
    output += kReset;
    local.inPieces = !(colourOn && coded);
    local.glyphs = body;
    local.reset = true;
  } else {
    output = plain;
    local.inPieces = true;
    local.glyphs = plain;
  }
  local.inPieces = local.inPieces && platform::AnsiDriver::AllGlyphs(local.glyphs);
  local.bytes = output;

  DrawLocalText(display, local);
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
