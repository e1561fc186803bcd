// Colour-coded text output to the caller and the local console.
#include "screen/show_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/system/dos_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace screen {

namespace {

constexpr std::string_view kReset = "\x1B[0m";
constexpr std::string_view kCrLf = "\r\n";
constexpr int kLastRow = 23;
constexpr int kLastCol = 80;
// The room ShowText keeps for its bytes from one text to the next; a longer text's goes back.
constexpr std::size_t kKeptTextBytes = 1024;
// And the room it keeps for a coded text's pieces.
constexpr std::size_t kKeptTextPieces = 64;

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

// The code characters as NextCodeCharacter looks for them: '@', '^' and '`', and the four
// from '{' to '~' that follow one another.
static_assert([] {
  for (int b = 0; b < 256; ++b) {
    const bool looked = b == '@' || b == '^' || b == '`' || (b >= '{' && b <= '~');
    if (looked != (kCodeColours[static_cast<std::size_t>(b)] >= 0)) return false;
  }
  return true;
}());

// Where the first code character at `from` or after it is, `size` when there is none: sixteen
// bytes a step where SSE2 is there, the rest one at a time.
std::size_t NextCodeCharacter(const char* bytes, std::size_t from, std::size_t size) {
  std::size_t t = from;
#if defined(__SSE2__)
  const __m128i at = _mm_set1_epi8('@');
  const __m128i caret = _mm_set1_epi8('^');
  const __m128i grave = _mm_set1_epi8('`');
  const __m128i brace = _mm_set1_epi8('{');
  const __m128i three = _mm_set1_epi8(3);
  for (; t + 16 <= size; t += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + t));
    // '{' to '~': the byte less '{' is 0 to 3 unsigned.
    const __m128i offset = _mm_sub_epi8(sixteen, brace);
    __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(offset, three), offset);
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(sixteen, at));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(sixteen, caret));
    hit = _mm_or_si128(hit, _mm_cmpeq_epi8(sixteen, grave));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return t + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  for (; t < size; ++t) {
    if (CodeColour(bytes[t]) >= 0) return t;
  }
  return size;
}

// The colour sequence of a foreground on a background: bright colours (8 to 15) with intensity 1,
// a foreground out of range as white, a background out of range as black; with colour off
// every colour is white on black.
constexpr ColourParams ColourOf(int foreground, int background, bool colourOn) {
  if (!colourOn) return {1, 37, 40};
  const int fg = (foreground >= 0 && foreground <= 14) ? foreground : 15;
  const int bg = (background >= 1 && background <= 7) ? background : 0;
  return {fg >= 8 ? 1 : 0, 30 + kPcToAnsi[static_cast<std::size_t>(fg & 7)],
          40 + kPcToAnsi[static_cast<std::size_t>(bg)]};
}

// The colour that starts a run of text (RunColour says how blinking is worked in).
constexpr RunColour RunColourOf(int foreground, int background, bool blink, bool colourOn) {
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

// The colours of a run with colour on, looked up rather than worked out: each with its
// sequences' bytes (ten a sequence). The colour of a run depends on the foreground only as
// 0 to 14, 15 and above (white, blinking as a bright colour) or below 0 (white, never
// blinking), and on the background as 1 to 7 or black.
struct RunColourEntry {
  RunColour run;
  std::array<char, 20> bytes;
  std::uint8_t length;
};
constexpr std::size_t RunColourKey(int foreground, int background, bool blink) {
  const int fg = foreground < 0 ? 16 : (foreground > 15 ? 15 : foreground);
  const int bg = (background >= 1 && background <= 7) ? background : 0;
  return static_cast<std::size_t>((fg * 8 + bg) * 2 + (blink ? 1 : 0));
}
constexpr auto kRunColours = [] {
  std::array<RunColourEntry, 17 * 8 * 2> table{};
  for (int fg = 0; fg <= 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      for (const bool blink : {false, true}) {
        RunColourEntry& entry = table[RunColourKey(fg == 16 ? -1 : fg, bg, blink)];
        entry.run = RunColourOf(fg == 16 ? -1 : fg, bg, blink, true);
        std::size_t at = 0;
        for (int i = 0; i < entry.run.count; ++i) {
          const ColourParams& params = entry.run.sequences[static_cast<std::size_t>(i)];
          for (const char ch :
               {'\x1B', '[', static_cast<char>('0' + params[0]), ';',
                static_cast<char>('0' + params[1] / 10), static_cast<char>('0' + params[1] % 10),
                ';', static_cast<char>('0' + params[2] / 10),
                static_cast<char>('0' + params[2] % 10), 'm'}) {
            entry.bytes[at++] = ch;
          }
        }
        entry.length = static_cast<std::uint8_t>(at);
      }
    }
  }
  return table;
}();

// The colour of a foreground on a background (ColourOf) as the table holds it: a run's colour
// without blinking is the colour alone; with colour off, white on black.
const RunColourEntry& ColourEntry(int foreground, int background, bool colourOn) {
  return colourOn ? kRunColours[RunColourKey(foreground, background, false)]
                  : kRunColours[RunColourKey(kWhite, kBlack, false)];
}

// The bytes of the sequences between two runs of text, put together on the stack: a
// position, colour sequences and resets, handed on in one piece.
class SequenceBytes {
 public:
  // The longest a run's colour can be: a reset and two colour sequences of three numbers of
  // up to eleven characters (ColourOf's are ten bytes each).
  static constexpr std::size_t kLongestColour = 4 + 2 * (2 + 3 * 11 + 3);

  // ESC [ row ; column f
  [[gnu::always_inline]] void Position(int row, int column) {
    char* at = End();
    *at++ = '\x1B';
    *at++ = '[';
    at = Number(at, row);
    *at++ = ';';
    at = Number(at, column);
    *at++ = 'f';
    SetEnd(at);
  }
  // ESC [ p0 ; p1 ; p2 m
  void Colour(const ColourParams& params) {
    char* at = End();
    if (params[0] >= 0 && params[0] <= 9 && params[1] >= 30 && params[1] <= 39 && params[2] >= 40 &&
        params[2] <= 49) {  // every colour ColourOf makes
      at = std::copy_n("\x1B[0;30;40m", 10, at);
      at[-8] = static_cast<char>('0' + params[0]);
      at[-5] = static_cast<char>('0' + params[1] - 30);
      at[-2] = static_cast<char>('0' + params[2] - 40);
      SetEnd(at);
      return;
    }
    *at++ = '\x1B';
    *at++ = '[';
    at = Number(at, params[0]);
    *at++ = ';';
    at = Number(at, params[1]);
    *at++ = ';';
    at = Number(at, params[2]);
    *at++ = 'm';
    SetEnd(at);
  }
  void Run(const RunColourEntry& entry) {
    std::memcpy(End(), entry.bytes.data(), entry.bytes.size());
    size_ += entry.length;
  }
  void Run(const RunColour& run) {
    for (int i = 0; i < run.count; ++i) Colour(run.sequences[static_cast<std::size_t>(i)]);
  }
  void Reset() { SetEnd(std::copy(kReset.begin(), kReset.end(), End())); }
  void Append(std::string_view bytes) { SetEnd(std::copy(bytes.begin(), bytes.end(), End())); }
  // Append, saying whether the bytes are all glyphs (platform::AnsiDriver::AllGlyphs).
  bool AppendGlyphs(std::string_view bytes) {
    const bool glyphs = platform::AnsiDriver::CopyGlyphs(bytes, End());
    size_ += bytes.size();
    return glyphs;
  }
  bool HasRoom(std::size_t bytes) const { return bytes_.size() - size_ >= bytes; }
  std::string_view View() const { return {bytes_.data(), size_}; }
  // Appends the bytes to `out` and starts again.
  void MoveTo(std::string& out) {
    out.append(bytes_.data(), size_);
    size_ = 0;
  }

 private:
  // The bytes are written through a local pointer, which the compiler need not reload
  // after every byte as it would a member.
  char* End() { return bytes_.data() + size_; }
  void SetEnd(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.data()); }
  // The digits of 0 to 99, every colour parameter, row and column: two bytes are copied
  // and the end moved past the ones the number has (the room a number can take is kept).
  struct Digits {
    std::array<char, 2> bytes;
    std::uint8_t length;
  };
  static constexpr std::array<Digits, 100> kDigits = [] {
    std::array<Digits, 100> table{};
    for (int n = 0; n < 100; ++n) {
      Digits& digits = table[static_cast<std::size_t>(n)];
      if (n < 10) {
        digits = {{static_cast<char>('0' + n), '0'}, 1};
      } else {
        digits = {{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}, 2};
      }
    }
    return table;
  }();
  static char* Number(char* at, int n) {
    if (static_cast<unsigned>(n) < kDigits.size()) {
      const Digits& digits = kDigits[static_cast<std::size_t>(n)];
      std::memcpy(at, digits.bytes.data(), digits.bytes.size());
      return at + digits.length;
    }
    return std::to_chars(at, at + 11, n).ptr;
  }

  // A position of two numbers of up to eleven characters, then room for the colours and the
  // text of most pieces of a screen.
  std::array<char, 160> bytes_;
  std::size_t size_ = 0;
};

// Where the first code character of a text is, if its code characters are colour codes;
// npos for text that BuildTextForms would pass through unchanged behind its colour.
std::size_t FirstColourCode(std::string_view text, const TextStyle& style) {
  if (!style.colourCodes || style.rawEcho) return std::string_view::npos;
  const std::size_t t = NextCodeCharacter(text.data(), 0, text.size());
  return t < text.size() ? t : std::string_view::npos;
}

using Piece = TextPiece;

// What the bytes before a pair's opening character ask of it: `one` just before, `two` before
// that ('\0' where the run has no such byte). "*" darkens the pair, "%" makes it blink, and
// "*%" or "%*" do both.
struct Prefix {
  bool darker = false;
  bool blinks = false;
  std::size_t length = 0;
};
constexpr Prefix PrefixOf(char one, char two) {
  if ((two == '%' && one == '*') || (two == '*' && one == '%')) return {true, true, 2};
  if (one == '*') return {true, false, 1};
  if (one == '%') return {false, true, 1};
  return {};
}

// The coloured form of `text` as pieces, worked out the long way: BuildTextForms's, the
// reference ShowText's one pass (ColourPiecesInOnePass) is held to. Each pair of code characters,
// taken from the left and the ones inside a piece too, becomes a reset and the piece's colour
// before the piece, a reset and the text's colour after it; its "*" (darker) and "%" (blinking)
// prefixes go with it. A code character without a partner further on is shown as it is. The runs
// keep the text's order, so a byte before a run's first one is one that was dropped.
void ColourPieces(std::string_view text, const TextStyle& style, bool colourOn,
                  std::vector<Piece>& pieces) {
  const RunColour base = RunColourOf(style.foreground, style.background, style.blink, colourOn);
  pieces.clear();
  pieces.reserve(16);
  pieces.push_back(Piece::Colour(base, false));
  if (!text.empty()) pieces.push_back(Piece::Run(0, text.size()));
  if (!style.colourCodes || style.rawEcho) return;

  // The run at `k` gives way at `at` to `colour`; `dropped` bytes from `at` on are gone.
  const auto split = [&](std::size_t k, std::size_t at, std::size_t dropped,
                         const RunColour& colour) {
    const Piece run = pieces[k];
    std::array<Piece, 3> parts;
    std::size_t count = 0;
    if (at > run.from) parts[count++] = Piece::Run(run.from, at);
    parts[count++] = Piece::Colour(colour, true);
    if (at + dropped < run.to) parts[count++] = Piece::Run(at + dropped, run.to);
    pieces[k] = parts[0];
    pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(k + 1), parts.begin() + 1,
                  parts.begin() + static_cast<std::ptrdiff_t>(count));
  };

  for (std::size_t k = 0; k < pieces.size(); ++k) {
    if (!pieces[k].isText) continue;
    for (std::size_t t = pieces[k].from; t < pieces[k].to; ++t) {
      const int codeColour = CodeColour(text[t]);
      if (codeColour < 0) continue;
      // Bytes dropped further on are closing characters of pairs this one is inside, each
      // unlike it, so its partner is the next like it in the text.
      const std::size_t partner = text.find(text[t], t + 1);
      if (partner == std::string_view::npos) continue;  // no partner: shown as it is
      const std::size_t from = pieces[k].from;
      const char one = t >= from + 1 ? text[t - 1] : '\0';
      const char two = t >= from + 2 ? text[t - 2] : '\0';
      const auto [darker, segmentBlinks, prefixLength] = PrefixOf(one, two);
      const int segmentColour = darker ? codeColour - 8 : codeColour;
      std::size_t m = k;
      while (!(pieces[m].isText && partner < pieces[m].to)) ++m;
      split(m, partner, 1, base);
      const std::size_t before = t - prefixLength > from ? 1 : 0;
      split(k, t - prefixLength, prefixLength + 1,
            RunColourOf(segmentColour, style.background, segmentBlinks, colourOn));
      k += before;  // the new colour piece; the loop goes on with the run after it
      break;
    }
  }
}

// ColourPieces's pieces of a text with colour codes on and not echoed raw, in one pass
// from the left and with no run split after it is made; `firstCode` is where the text's
// first code character is (FirstColourCode). Returns the length of the plain form.
//
// The runs keep the text's order, so a code character is met only after every pair opened
// before it has been: one like it still open is the next like its opening character, its
// partner, and at most one pair of each character is open at a time. A prefix is made of
// the bytes just before the opening character that are still in its run.
std::size_t ColourPiecesInOnePass(std::string_view text, const TextStyle& style, bool colourOn,
                                  std::size_t firstCode, std::vector<Piece>& pieces) {
  const RunColour base = RunColourOf(style.foreground, style.background, style.blink, colourOn);
  pieces.clear();
  pieces.push_back(Piece::Colour(base, false));
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t runFrom = 0;
  std::size_t dropped = 0;
  unsigned open = 0;  // a bit for each code colour, 9 to 15, whose pair is open
  for (std::size_t t = NextCodeCharacter(bytes, firstCode, size); t < size;
       t = NextCodeCharacter(bytes, t + 1, size)) {
    const int codeColour = CodeColour(bytes[t]);
    const unsigned bit = 1U << static_cast<unsigned>(codeColour - 9);
    if ((open & bit) != 0) {  // the pair's closing character
      open &= ~bit;
      if (t > runFrom) pieces.push_back(Piece::Run(runFrom, t));
      pieces.push_back(Piece::Colour(base, true));
      runFrom = t + 1;
      ++dropped;
      continue;
    }
    if (std::memchr(bytes + t + 1, bytes[t], size - t - 1) == nullptr) continue;  // as it is
    open |= bit;
    const char one = t >= runFrom + 1 ? bytes[t - 1] : '\0';
    const char two = t >= runFrom + 2 ? bytes[t - 2] : '\0';
    const auto [darker, segmentBlinks, prefixLength] = PrefixOf(one, two);
    if (t - prefixLength > runFrom) pieces.push_back(Piece::Run(runFrom, t - prefixLength));
    pieces.push_back(Piece::Colour(RunColourOf(darker ? codeColour - 8 : codeColour,
                                               style.background, segmentBlinks, colourOn),
                                   true));
    runFrom = t + 1;
    dropped += prefixLength + 1;
  }
  if (size > runFrom) pieces.push_back(Piece::Run(runFrom, size));
  return size - dropped;
}

// Appends the coloured form after the sequences `pending` holds (a position, say); the ones
// that follow the last run are left in it.
void AppendColoured(std::string& out, SequenceBytes& pending, std::string_view text,
                    std::span<const Piece> pieces) {
  for (const Piece& piece : pieces) {
    if (piece.isText) {
      const std::string_view run = text.substr(piece.from, piece.to - piece.from);
      if (pending.HasRoom(run.size() + SequenceBytes::kLongestColour)) {
        pending.Append(run);  // a short run goes with its sequences
      } else {
        pending.MoveTo(out);
        out.append(run);
      }
      continue;
    }
    if (!pending.HasRoom(SequenceBytes::kLongestColour)) pending.MoveTo(out);
    if (piece.reset) pending.Reset();
    pending.Run(piece.colour);
  }
}

void AppendPlain(std::string& out, std::string_view text, std::span<const Piece> pieces) {
  for (const Piece& piece : pieces) {
    if (piece.isText) out.append(text.substr(piece.from, piece.to - piece.from));
  }
}

}  // namespace

std::string_view AnsiColourBytes(int foreground, int background, bool colourOn) {
  const RunColourEntry& entry = ColourEntry(foreground, background, colourOn);
  return {entry.bytes.data(), entry.length};
}

std::string AnsiColour(int foreground, int background, bool colourOn) {
  return std::string(AnsiColourBytes(foreground, background, colourOn));
}

TextForms BuildTextForms(std::string_view text, const TextStyle& style, bool colourOn) {
  std::vector<Piece> pieces;
  ColourPieces(text, style, colourOn, pieces);
  TextForms forms;
  forms.coloured.reserve(24 + text.size());
  SequenceBytes pending;
  AppendColoured(forms.coloured, pending, text, pieces);
  pending.MoveTo(forms.coloured);
  forms.plain.reserve(text.size());
  AppendPlain(forms.plain, text, pieces);
  return forms;
}

void SendToCaller(Display& display, std::string_view bytes) {
  if (display.Remote() && !bytes.empty()) display.port.SendText(bytes);
}

void KeepWindowHidden(Display& display) {
  if (display.keepingHidden) return;
  const platform::TextScreen& local = display.Local();
  if (!display.hiddenWindow) display.hiddenWindow = std::make_unique<Display::HiddenWindow>();
  platform::TextScreen& hidden = display.Hidden();
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    for (int col = 1; col <= platform::TextScreen::kCols; ++col) {
      const platform::Cell cell = local.At(row, col);
      hidden.Put(row, col, cell.ch, cell.attr);
    }
  }
  hidden.SetWindow(1, kLastRow);
  hidden.SetCursor(local.CursorRow(), local.CursorCol());
  hidden.SetAttribute(local.Attribute());
  display.HiddenDriver().CopyStateFrom(display.consoleAnsi);
  display.keepingHidden = true;
}

namespace {

// Gives the local console's screen, and the hidden copy of the call's window while one is
// kept, the same drawing: `draw(screen, driver)`. The drawings given it are marked to be put
// in line, though called from two places: a drawing is most of what a short text costs.
template <typename Draw>
void DrawOnLocalScreens(Display& display, Draw draw) {
  // A local display that went off without being told is kept from here on.
  if (!display.LocalShown()) KeepWindowHidden(display);
  if (display.keepingHidden) draw(display.Hidden(), display.HiddenDriver());
  if (!display.LocalShown()) return;
  draw(display.Local(), display.consoleAnsi);
}

// The local copy of a shown text: the bytes the console's driver is given at (row, column),
// and, when those are known to be no more than a position at (row, column), the pieces of
// `source` and a reset, those pieces, so a driver between sequences is given them straight,
// as it would have read them from the bytes.
struct LocalText {
  int row = 1;
  int column = 1;
  std::string_view bytes;
  bool inPieces = false;
  std::span<const Piece> pieces;
  std::string_view source;
  bool reset = false;
};

constexpr std::array<int, 1> kResetParams = {0};

void DrawLocalText(Display& display, const LocalText& text) {
  const auto draw = [&](platform::TextScreen & screen, platform::AnsiDriver & driver)
      __attribute__((always_inline)) {
    screen.SetCursor(text.row, text.column);
    if (!text.inPieces || !driver.Idle()) {
      driver.Write(text.bytes);
      return;
    }
    // The position sequence would put the cursor where it already is.
    for (const Piece& piece : text.pieces) {
      if (piece.isText) {
        driver.DrawGlyphs(text.source.substr(piece.from, piece.to - piece.from));
        continue;
      }
      if (piece.reset) driver.SelectGraphics(kResetParams);
      for (int i = 0; i < piece.colour.count; ++i) {
        driver.SelectGraphics(piece.colour.sequences[static_cast<std::size_t>(i)]);
      }
    }
    if (text.reset) driver.SelectGraphics(kResetParams);
  };
  DrawOnLocalScreens(display, draw);
}

// ShowText of a text without colour codes in its own case (most of a screen's): its bytes
// are the position, its one colour, the text and the reset, put together on the stack while
// they fit, and a driver between sequences is handed the colour and the text as they are.
void ShowUncoded(Display& display, std::string_view text, const TextStyle& style) {
  const int row = std::clamp<int>(display.cursorRow, 1, kLastRow);
  int column = std::clamp<int>(display.cursorCol, 1, kLastCol);
  if (style.centre && text.size() <= 80) {
    const int room = 80 - static_cast<int>(text.size());
    column = room < 2 ? 1 : room / 2;
  }
  display.cursorRow = static_cast<std::int16_t>(row);
  display.cursorCol = static_cast<std::int16_t>(column);

  const bool ansi = display.Ansi();
  const bool coloured = ansi && display.Colour();
  const RunColourEntry& entry =
      kRunColours[RunColourKey(style.foreground, style.background, style.blink)];
  SequenceBytes pending;
  std::string& output = display.textBytes;
  bool inPending = false;
  std::string_view bytes = text;
  bool glyphs = false;
  if (ansi) {
    pending.Position(row, column);
    if (coloured) pending.Run(entry);
    if (pending.HasRoom(text.size() + kReset.size() + 1)) {  // and a bell
      glyphs = pending.AppendGlyphs(text);
      pending.Reset();
      bytes = pending.View();
      inPending = true;
    } else {
      output.clear();
      pending.MoveTo(output);
      output.append(text);
      output.append(kReset);
      bytes = output;
    }
  }
  if (!inPending) glyphs = platform::AnsiDriver::AllGlyphs(text);
  const auto draw = [&](platform::TextScreen & screen, platform::AnsiDriver & driver)
      __attribute__((always_inline)) {
    screen.SetCursor(row, column);
    if (!glyphs || !driver.Idle()) {
      driver.Write(bytes);
      return;
    }
    for (int i = 0; i < (coloured ? entry.run.count : 0); ++i) {
      driver.SelectGraphics(entry.run.sequences[static_cast<std::size_t>(i)]);
    }
    driver.DrawGlyphs(text);
    if (ansi) driver.SelectGraphics(kResetParams);
  };
  DrawOnLocalScreens(display, draw);
  if (display.Remote()) {
    if (style.beep) {
      if (inPending) {
        pending.Append("\a");
        bytes = pending.View();
      } else {
        if (!ansi) output.assign(text);
        output += '\a';
        bytes = output;
      }
    }
    SendToCaller(display, bytes);
  }
  if (output.capacity() > kKeptTextBytes) std::string().swap(output);

  display.cursorCol = static_cast<std::int16_t>(
      std::min<std::size_t>(kLastCol, static_cast<std::size_t>(column) + text.size()));
  if (style.newLine) NewLines(display, 1);
  display.Local().SetAttribute(0x0F);
}

// ShowText of an empty text (a clear's placing, an edit's move): its bytes are the
// position, the style's colour and the reset, or nothing without ANSI; a driver between
// sequences takes the position as a cursor move and the colour and the reset as the reset
// alone, which leaves it as the colour before it would.
void ShowEmpty(Display& display, const TextStyle& style) {
  const int row = std::clamp<int>(display.cursorRow, 1, kLastRow);
  const int column = style.centre ? 40 : std::clamp<int>(display.cursorCol, 1, kLastCol);
  display.cursorRow = static_cast<std::int16_t>(row);
  display.cursorCol = static_cast<std::int16_t>(column);

  const bool ansi = display.Ansi();
  SequenceBytes bytes;
  if (ansi) {
    bytes.Position(row, column);
    if (display.Colour()) {
      bytes.Run(kRunColours[RunColourKey(style.foreground, style.background, style.blink)]);
    }
    bytes.Reset();
  }
  const auto draw = [&](platform::TextScreen & screen, platform::AnsiDriver & driver)
      __attribute__((always_inline)) {
    screen.SetCursor(row, column);
    if (!driver.Idle()) {
      driver.Write(bytes.View());
    } else if (ansi) {
      driver.SelectGraphics(kResetParams);
    }
  };
  DrawOnLocalScreens(display, draw);
  if (display.Remote()) {
    if (style.beep) bytes.Append("\a");
    SendToCaller(display, bytes.View());
  }
  if (style.newLine) NewLines(display, 1);
  display.Local().SetAttribute(0x0F);
}

}  // namespace

void WriteLocal(Display& display, int row, int column, std::string_view bytes) {
  LocalText text;
  text.row = row;
  text.column = column;
  text.bytes = bytes;
  DrawLocalText(display, text);
}

void WriteLocalInColour(Display& display, int row, int column, int foreground, int background,
                        std::string_view text) {
  const RunColourEntry& entry = ColourEntry(foreground, background, display.Colour());
  const bool glyphs = platform::AnsiDriver::AllGlyphs(text);
  const auto draw = [&](platform::TextScreen & screen, platform::AnsiDriver & driver)
      __attribute__((always_inline)) {
    screen.SetCursor(row, column);
    if (glyphs && driver.Idle()) {
      driver.SelectGraphics(entry.run.sequences[0]);
      driver.DrawGlyphs(text);
      return;
    }
    SequenceBytes bytes;  // the colour and the text, on the stack while they fit
    bytes.Run(entry);
    if (bytes.HasRoom(text.size())) {
      bytes.Append(text);
      driver.Write(bytes.View());
    } else {
      driver.Write(std::string(bytes.View()) + std::string(text));
    }
  };
  DrawOnLocalScreens(display, draw);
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

  if (textIn.empty()) {
    ShowEmpty(display, style);  // in any case, with or without colour codes
    return;
  }

  const bool cases = style.caseMode == 1 || style.caseMode == -1;
  std::size_t firstCode = cases ? std::string_view::npos : FirstColourCode(textIn, style);
  if (!cases && firstCode == std::string_view::npos) {
    ShowUncoded(display, textIn, style);
    return;
  }

  std::string cased;
  if (style.caseMode == 1) {
    cased = platform::UpperCase(textIn);
  } else if (style.caseMode == -1) {
    cased = platform::LowerCase(textIn);
  }
  const std::string_view text = cases ? cased : textIn;
  if (cases) firstCode = FirstColourCode(text, style);

  const bool colourOn = display.Colour();
  // A cased text without colour codes: one colour, then the text itself.
  const std::array<Piece, 2> uncoded = {
      Piece::Colour(RunColourOf(style.foreground, style.background, style.blink, colourOn), false),
      Piece::Run(0, text.size())};
  std::span<const Piece> pieces = uncoded;
  const bool coded = firstCode != std::string_view::npos;
  std::size_t plainLength = text.size();
  if (coded) {
    plainLength = ColourPiecesInOnePass(text, style, colourOn, firstCode, display.textPieces);
    pieces = display.textPieces;
  }
  std::string plainBytes;
  if (coded && !(display.Ansi() && colourOn)) AppendPlain(plainBytes, text, pieces);

  row = static_cast<std::int16_t>(std::clamp<int>(row, 1, kLastRow));
  column = static_cast<std::int16_t>(std::clamp<int>(column, 1, kLastCol));
  if (style.centre && plainLength <= 80) {
    const int room = 80 - static_cast<int>(plainLength);
    column = static_cast<std::int16_t>(room < 2 ? 1 : room / 2);
  }

  // The caller's bytes: position, the coloured form or the plain one, reset; or the plain
  // form alone. The local copy is the same bytes, or the pieces they are made of.
  LocalText local;
  local.row = row;
  local.column = column;
  const std::array<Piece, 1> plainPiece = {Piece::Run(0, plainLength)};
  if (display.Ansi() && colourOn) {
    local.pieces = pieces;
    local.source = text;
  } else {
    local.pieces = plainPiece;
    local.source = coded ? std::string_view(plainBytes) : text;
  }
  std::string& output = display.textBytes;
  output.clear();
  if (display.Ansi()) {
    SequenceBytes pending;
    pending.Position(row, column);
    output.reserve(16 + 24 * pieces.size() + text.size() + kReset.size() + 1);
    AppendColoured(output, pending, local.source, local.pieces);
    if (!pending.HasRoom(kReset.size())) pending.MoveTo(output);
    pending.Reset();
    pending.MoveTo(output);
    local.reset = true;
  } else {
    output = local.source;
  }
  local.inPieces = platform::AnsiDriver::AllGlyphs(local.source);
  local.bytes = output;

  DrawLocalText(display, local);
  if (display.Remote()) {
    if (style.beep) output += '\a';
    SendToCaller(display, output);
  }
  if (output.capacity() > kKeptTextBytes) std::string().swap(output);
  if (display.textPieces.capacity() > kKeptTextPieces)
    std::vector<Piece>().swap(display.textPieces);

  column = static_cast<std::int16_t>(
      std::min<std::size_t>(kLastCol, static_cast<std::size_t>(column) + plainLength));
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
  SequenceBytes sequence;
  sequence.Colour(ColourOf(kWhite, background, display.Colour()));
  sequence.Append("\x1B[2J");
  SendToCaller(display, display.Ansi() ? sequence.View() : "\f");
  sequence.Append(kCrLf);
  WriteLocal(display, 1, 1, sequence.View());
  if (display.LocalShown()) {
    // The console's window is the caller's again.
    display.keepingHidden = false;
    if (display.drawStatusLine) display.drawStatusLine();
  }
}

namespace {

// A line end on a local screen: CR LF as its driver reads it, given straight between sequences.
void LineEnd(platform::AnsiDriver& driver) {
  if (driver.Idle()) {
    driver.NewLine();
  } else {
    driver.Write(kCrLf);
  }
}

}  // namespace

void NewLines(Display& display, int count) {
  if (count < 1) return;
  for (int i = 0; i < count; ++i) {
    SendToCaller(display, kCrLf);
    DrawOnLocalScreens(
        display, [](platform::TextScreen&, platform::AnsiDriver& driver) { LineEnd(driver); });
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
