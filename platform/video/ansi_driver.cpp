// The ANSI.SYS-style interpreter. A small state machine (ground, after ESC, inside a CSI, inside
// a CSI that will be ignored) collects parameters into a fixed table; the final byte is looked
// up in a constexpr table of handlers. Like ANSI.SYS, the cursor wraps as soon as column 80 is
// written, and the cursor moves and colours are the only state besides the parser's.
#include "platform/video/ansi_driver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

namespace platform {

namespace {
constexpr std::uint8_t kEsc = 0x1B;
// The controls ANSI.SYS acts on; every other byte below 32 is drawn as its glyph.
constexpr bool IsControl(std::uint8_t b) {
  return b == '\r' || b == '\n' || b == '\b' || b == '\a' || b == '\t';
}
// Bytes drawn as they are in the ground state: all but the controls and ESC, looked up in a
// table as the driver runs along a text.
constexpr std::array<bool, 256> kGlyph = [] {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    table[static_cast<std::size_t>(b)] = byte != kEsc && !IsControl(byte);
  }
  return table;
}();
constexpr bool IsGlyph(std::uint8_t b) {
  return kGlyph[b];
}
}  // namespace

struct AnsiDriver::Handlers {
  static void CursorUp(AnsiDriver& d) {
    TextScreen& s = d.screen_;
    s.SetCursor(s.CursorRow() - d.Param(0, 1), s.CursorCol());
  }
  static void CursorDown(AnsiDriver& d) {
    TextScreen& s = d.screen_;
    s.SetCursor(s.CursorRow() + d.Param(0, 1), s.CursorCol());
  }
  static void CursorForward(AnsiDriver& d) {
    TextScreen& s = d.screen_;
    s.SetCursor(s.CursorRow(), s.CursorCol() + d.Param(0, 1));
  }
  static void CursorBack(AnsiDriver& d) {
    TextScreen& s = d.screen_;
    s.SetCursor(s.CursorRow(), s.CursorCol() - d.Param(0, 1));
  }
  static void CursorPosition(AnsiDriver& d) { d.screen_.SetCursor(d.Param(0, 1), d.Param(1, 1)); }
  static void EraseDisplay(AnsiDriver& d) {
    if (d.Param(0, 0) != 2) return;  // ANSI.SYS knows only 2J
    TextScreen& s = d.screen_;
    s.ClearWindow(d.Attribute());
    s.SetCursor(s.WindowTop(), 1);
  }
  static void EraseLine(AnsiDriver& d) {
    if (d.Param(0, 0) != 0) return;  // only "to the end of the line", as ANSI.SYS
    TextScreen& s = d.screen_;
    s.ClearToRowEnd(s.CursorRow(), s.CursorCol(), d.Attribute());
  }
  static void SelectGraphics(AnsiDriver& d) {
    int count = std::max(d.ParamCount(), 1);  // ESC[m is ESC[0m
    for (int i = 0; i < count; ++i) d.pen_.Apply(d.Param(i, 0));
  }
  static void SaveCursor(AnsiDriver& d) {
    d.savedRow_ = d.screen_.CursorRow();
    d.savedCol_ = d.screen_.CursorCol();
  }
  static void RestoreCursor(AnsiDriver& d) { d.screen_.SetCursor(d.savedRow_, d.savedCol_); }

  // The finals ANSI.SYS knows; any other ends its sequence and does nothing. A switch, not a
  // table of the handlers' addresses: such a table would be relocated in every process.
  static void Run(AnsiDriver& d, std::uint8_t final) {
    switch (final) {
      case 'A':
        return CursorUp(d);  // CUU: up n rows, stopping at row 1
      case 'B':
        return CursorDown(d);  // CUD: down n rows, stopping at row 25
      case 'C':
        return CursorForward(d);  // CUF: right n columns, stopping at column 80
      case 'D':
        return CursorBack(d);  // CUB: left n columns, stopping at column 1
      case 'H':
        return CursorPosition(d);  // CUP: row;column, both defaulting to 1
      case 'J':
        return EraseDisplay(d);  // ED: 2J blanks the window and homes to its top row
      case 'K':
        return EraseLine(d);  // EL: blanks from the cursor to column 80
      case 'f':
        return CursorPosition(d);  // HVP: the same as CUP
      case 'm':
        return SelectGraphics(d);  // SGR: colours, bold, blink, reverse, concealed
      case 's':
        return SaveCursor(d);  // SCP: remember the cursor position
      case 'u':
        return RestoreCursor(d);  // RCP: go back to it
      default:
        return;
    }
  }
};

AnsiDriver::AnsiDriver(TextScreen& screen) : screen_(screen) {}

bool AnsiDriver::AllGlyphs(std::string_view bytes) {
  const auto glyph = [](char b) { return IsGlyph(static_cast<std::uint8_t>(b)); };
  // ESC and the controls are all below 32, so eight bytes none of which is below 32 are all
  // glyphs; only a word that holds such a byte is looked at byte by byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if (((word - kOnes * 0x20) & ~word & kHighBits) != 0 &&
        !std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                     bytes.begin() + static_cast<std::ptrdiff_t>(i + 8), glyph)) {
      return false;
    }
  }
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(), glyph);
}

bool AnsiDriver::CopyGlyphs(std::string_view bytes, char* to) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  // As AllGlyphs: a word none of whose bytes is below 32 is all glyphs; where one may be,
  // the text is looked at again byte by byte once it is copied.
  std::uint64_t maybeBelow = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    std::memcpy(to + i, &word, sizeof word);
    maybeBelow |= (word - kOnes * 0x20) & ~word & kHighBits;
  }
  bool glyphs = true;
  for (; i < bytes.size(); ++i) {
    to[i] = bytes[i];
    glyphs &= IsGlyph(static_cast<std::uint8_t>(bytes[i]));
  }
  if (glyphs && maybeBelow != 0) return AllGlyphs(bytes);
  return glyphs;
}

void AnsiDriver::CopyStateFrom(const AnsiDriver& other) {
  parse_ = other.parse_;
  std::copy(std::begin(other.params_), std::end(other.params_), std::begin(params_));
  paramIndex_ = other.paramIndex_;
  paramSeen_ = other.paramSeen_;
  pen_ = other.pen_;
  savedRow_ = other.savedRow_;
  savedCol_ = other.savedCol_;
}

inline bool AnsiDriver::ParamByte(std::uint8_t b) {
  if (b >= '0' && b <= '9') {
    paramSeen_ = true;
    if (paramIndex_ < kMaxParams) {
      int& p = params_[paramIndex_];
      p = std::min(p * 10 + (b - '0'), kMaxParamValue);
    }
    return true;
  }
  if (b == ';') {
    paramSeen_ = true;
    if (paramIndex_ < kMaxParams) ++paramIndex_;
    return true;
  }
  return false;
}

void AnsiDriver::Write(std::string_view bytes) {
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    if (parse_ == Parse::kGround) {
      // Text between the sequences goes onto the screen a run at a time.
      std::size_t end = i;
      while (end < size && IsGlyph(static_cast<std::uint8_t>(bytes[end]))) ++end;
      if (end > i) {
        PrintRun(bytes.substr(i, end - i));
        i = end;
        continue;
      }
    } else if (parse_ == Parse::kCsi) {
      // A sequence's parameters, then its final byte below.
      while (i < size && ParamByte(static_cast<std::uint8_t>(bytes[i]))) ++i;
      if (i == size) break;
    }
    const auto b = static_cast<std::uint8_t>(bytes[i++]);
    switch (parse_) {
      case Parse::kGround:
        Ground(b);
        break;
      case Parse::kEscape:
        if (b == '[') {
          StartCsi();
        } else if (b != kEsc) {
          parse_ = Parse::kGround;  // ESC and anything but '[' is dropped, the byte is kept
          Ground(b);
        }
        break;
      case Parse::kCsi:
      case Parse::kCsiIgnore:
        CsiByte(b);
        break;
    }
  }
}

void AnsiDriver::Ground(std::uint8_t b) {
  if (IsControl(b)) {
    Control(b);
  } else if (b == kEsc) {
    parse_ = Parse::kEscape;
  } else {
    Print(b);
  }
}

void AnsiDriver::Control(std::uint8_t b) {
  TextScreen& s = screen_;
  switch (b) {
    case '\r':
      s.SetCursor(s.CursorRow(), 1);
      break;
    case '\n':
      s.LineFeed(Attribute());
      break;
    case '\b':
      s.SetCursor(s.CursorRow(), s.CursorCol() - 1);
      break;
    case '\a':
      s.Teletype('\a');
      break;
    case '\t':
      s.SetCursor(s.CursorRow(), ((s.CursorCol() - 1) / 8 + 1) * 8 + 1);  // stops every 8
      break;
  }
}

void AnsiDriver::NewLine() {
  screen_.SetCursor(screen_.CursorRow(), 1);
  screen_.LineFeed(Attribute());
}

void AnsiDriver::Print(std::uint8_t b) {
  TextScreen& s = screen_;
  std::uint8_t attr = Attribute();
  s.Put(s.CursorRow(), s.CursorCol(), b, attr);
  if (s.CursorCol() < TextScreen::kCols) {
    s.SetCursor(s.CursorRow(), s.CursorCol() + 1);
  } else {
    s.SetCursor(s.CursorRow(), 1);
    s.LineFeed(attr);
  }
}

void AnsiDriver::PrintRun(std::string_view glyphs) {
  TextScreen& s = screen_;
  const std::uint8_t attr = Attribute();
  while (!glyphs.empty()) {
    const int row = s.CursorRow();
    const int col = s.CursorCol();
    const auto room = static_cast<std::size_t>(TextScreen::kCols - col + 1);
    const std::size_t count = std::min(glyphs.size(), room);
    s.PutRun(row, col, glyphs.substr(0, count), attr);
    glyphs.remove_prefix(count);
    if (count < room) {
      s.SetCursor(row, col + static_cast<int>(count));
    } else {  // column 80 written: the cursor wraps at once, as Print does
      s.SetCursor(row, 1);
      s.LineFeed(attr);
    }
  }
}

void AnsiDriver::StartCsi() {
  parse_ = Parse::kCsi;
  std::fill(std::begin(params_), std::end(params_), 0);
  paramIndex_ = 0;
  paramSeen_ = false;
}

void AnsiDriver::CsiByte(std::uint8_t b) {
  if (ParamByte(b)) return;
  if (b >= 0x40 && b <= 0x7E) {
    if (parse_ == Parse::kCsi) Dispatch(b);
    parse_ = Parse::kGround;
  } else if (b >= 0x20 && b <= 0x3F) {
    parse_ = Parse::kCsiIgnore;  // private markers (?, =, <, >), ':' and intermediates
  } else if (b == kEsc) {
    parse_ = Parse::kEscape;  // a new sequence abandons the unfinished one
  } else if (IsControl(b)) {
    Control(b);  // controls act in the middle of a sequence, as on a terminal
  } else if (b >= 0x80) {
    parse_ = Parse::kGround;  // not part of any sequence: drop it and show the byte
    Print(b);
  }  // other controls and DEL inside a sequence are ignored
}

void AnsiDriver::Dispatch(std::uint8_t final) {
  Handlers::Run(*this, final);
}

int AnsiDriver::ParamCount() const {
  return paramSeen_ ? std::min(paramIndex_ + 1, kMaxParams) : 0;
}

int AnsiDriver::Param(int i, int fallback) const {
  if (i >= ParamCount() || params_[i] == 0) return fallback;
  return params_[i];
}

}  // namespace platform
