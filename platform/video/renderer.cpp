// The terminal renderer: CP437 cells to UTF-8, PC attributes to SGR, and the difference
// between two frames to the fewest bytes that are still simple to get right. The terminal
// cursor is tracked while cells are written; after column 80 it is taken as unknown (terminals
// differ in when they wrap), so the next cell is placed absolutely.
#include "platform/video/renderer.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace platform {

namespace {

// The glyphs the PC character generator shows for bytes 0-31 (0 is a blank).
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // blank ☺ ☻ ♥ ♦ ♣ ♠ •
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // ► ◄ ↕ ‼ ¶ § ▬ ↨
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // ↑ ↓ → ← ∟ ↔ ▲ ▼
};

// Bytes 128-255 of code page 437.
constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // Ç ü é â ä à å ç
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // ê ë è ï î ì Ä Å
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // É æ Æ ô ö ò û ù
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // á í ó ú ñ Ñ ª º
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // ¿ ⌐ ¬ ½ ¼ ¡ « »
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // α ß Γ π Σ σ µ τ
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // Φ Θ Ω δ ∞ φ ε ∩
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // ° ∙ · √ ⁿ ² ■ nbsp
};

// PC colour numbers (blue = 1, red = 4) to the ANSI colour order (red = 1, blue = 4).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  if (n >= 10) AppendNumber(out, n / 10);
  out += static_cast<char>('0' + n % 10);
}

// Writes cells while keeping track of the terminal's cursor and pen (0 / -1: unknown).
class CellWriter {
 public:
  CellWriter(std::string& out, const RenderOptions& options) : out_(out), options_(options) {}

  void MoveTo(int row, int col) {
    if (row == row_ && col == col_) return;
    out_ += '\x1B';
    out_ += '[';
    if (row == row_ && col > col_ && col_ > 0) {
      if (col - col_ > 1) AppendNumber(out_, col - col_);
      out_ += 'C';
    } else {
      AppendNumber(out_, row);
      if (col > 1) {
        out_ += ';';
        AppendNumber(out_, col);
      }
      out_ += 'H';
    }
    row_ = row;
    col_ = col;
  }

  void Draw(const Cell& cell) {
    SetPen(cell.attr);
    AppendUtf8(out_, Cp437ToUnicode(cell.ch));
    if (++col_ > TextScreen::kCols) row_ = col_ = 0;
  }

 private:
  void SetPen(std::uint8_t attr) {
    int key = options_.colour ? attr : MonoKey(attr);
    if (key == pen_) return;
    pen_ = key;
    out_ += "\x1B[0";
    if (options_.colour) {
      int fg = attr & 0x07;
      out_ += ';';
      AppendNumber(out_, ((attr & 0x08) ? 90 : 30) + kPcToAnsi[fg]);
      out_ += ';';
      AppendNumber(out_, 40 + kPcToAnsi[(attr >> 4) & 0x07]);
      if (attr & 0x80) out_ += ";5";
    } else {
      if (key & kMonoBold) out_ += ";1";
      if (key & kMonoReverse) out_ += ";7";
      if (key & kMonoBlink) out_ += ";5";
    }
    out_ += 'm';
  }

  // Without colours the attribute keeps what a monochrome adapter shows: intensity, reverse
  // video (a light grey background) and blink.
  static constexpr int kMonoBold = 1, kMonoReverse = 2, kMonoBlink = 4;
  static int MonoKey(std::uint8_t attr) {
    return ((attr & 0x08) ? kMonoBold : 0) | (((attr >> 4) & 0x07) == 7 ? kMonoReverse : 0) |
           ((attr & 0x80) ? kMonoBlink : 0);
  }

  std::string& out_;
  const RenderOptions& options_;
  int row_ = 0;
  int col_ = 0;
  int pen_ = -1;
};

}  // namespace

std::string PlainScreenText(const TextScreen& screen, int fromRow, int toRow) {
  std::string text;
  std::string blankRows;
  for (int row = fromRow; row <= toRow; ++row) {
    const std::string cells = screen.RowText(row);
    const std::size_t end = cells.find_last_not_of(' ');
    if (end == std::string::npos) {
      blankRows += '\n';
      continue;
    }
    text += blankRows;
    blankRows.clear();
    for (std::size_t i = 0; i <= end; ++i) {
      AppendUtf8(text, Cp437ToUnicode(static_cast<unsigned char>(cells[i])));
    }
    text += '\n';
  }
  return text;
}

char32_t Cp437ToUnicode(unsigned char byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return 0x2302;  // ⌂
  if (byte >= 0x80) return kHighGlyphs[byte - 0x80];
  return byte;
}

void AppendUtf8(std::string& out, char32_t ch) {
  if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) ch = 0xFFFD;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

Frame CaptureFrame(const TextScreen& screen) {
  Frame frame;
  frame.cells = screen.AllCells();
  frame.cursorRow = screen.CursorRow();
  frame.cursorCol = screen.CursorCol();
  frame.cursorVisible = screen.CursorVisible();
  return frame;
}

namespace {
constexpr int kWindowRows = 23;
constexpr int kStatusRows = TextScreen::kRows - kWindowRows;
}  // namespace

Frame FitFrame(const Frame& frame, int terminalRows, int firstWindowRow) {
  if (terminalRows >= TextScreen::kRows) return frame;
  Frame fitted;
  fitted.rows = std::max(terminalRows, 1);
  const int statusRows = std::min(kStatusRows, fitted.rows);
  const int windowRows = fitted.rows - statusRows;
  fitted.cursorVisible = false;
  const auto copyRow = [&](int from, int to) {
    std::copy_n(frame.cells.begin() + (from - 1) * TextScreen::kCols, TextScreen::kCols,
                fitted.cells.begin() + (to - 1) * TextScreen::kCols);
    if (frame.cursorRow == from) {
      fitted.cursorRow = to;
      fitted.cursorCol = frame.cursorCol;
      fitted.cursorVisible = frame.cursorVisible;
    }
  };
  for (int row = 1; row <= windowRows; ++row) copyRow(firstWindowRow + row - 1, row);
  for (int row = 1; row <= statusRows; ++row) {
    copyRow(TextScreen::kRows - statusRows + row, windowRows + row);
  }
  return fitted;
}

int FollowCursor(int firstShown, int terminalRows, int cursorRow) {
  const int shown = std::min(terminalRows, TextScreen::kRows) - kStatusRows;
  if (shown <= 0) return 1;
  int first = firstShown;
  if (cursorRow <= kWindowRows) {
    if (cursorRow < first) first = cursorRow;
    if (cursorRow > first + shown - 1) first = cursorRow - shown + 1;
  }
  return std::clamp(first, 1, kWindowRows - shown + 1);
}

std::string NarrowConsoleLine(int columns) {
  std::string line = "Console too narrow: " + std::to_string(columns) +
                     " columns, the door's screen needs " + std::to_string(TextScreen::kCols) + ".";
  if (columns > 0 && line.size() > static_cast<std::size_t>(columns)) {
    line.resize(static_cast<std::size_t>(columns));
  }
  return line;
}

std::string RenderFrame(const Frame* previous, const Frame& now, const RenderOptions& options) {
  std::string out;
  CellWriter writer(out, options);
  bool drew = false;
  if (previous != nullptr && previous->rows != now.rows) previous = nullptr;
  if (previous == nullptr) out += "\x1B[?25l\x1B[0m\x1B[2J";  // hidden while the screen fills
  for (int row = 1; row <= std::min(now.rows, TextScreen::kRows); ++row) {
    for (int col = 1; col <= TextScreen::kCols; ++col) {
      std::size_t i = static_cast<std::size_t>((row - 1) * TextScreen::kCols + (col - 1));
      if (previous != nullptr && previous->cells[i] == now.cells[i]) continue;
      writer.MoveTo(row, col);
      writer.Draw(now.cells[i]);
      drew = true;
    }
  }
  bool moved = previous == nullptr || previous->cursorRow != now.cursorRow ||
               previous->cursorCol != now.cursorCol;
  if (drew || moved) writer.MoveTo(now.cursorRow, now.cursorCol);
  if (previous == nullptr || previous->cursorVisible != now.cursorVisible) {
    out += now.cursorVisible ? "\x1B[?25h" : "\x1B[?25l";
  }
  return out;
}

}  // namespace platform
