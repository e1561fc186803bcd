// Golden screen text, the caller's terminal and the golden file comparison.
#include "platform/testing/golden_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/video/renderer.h"

namespace platform::testing {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char32_t kNulGlyph = 0x2400;  // the table draws NUL as a blank, like a space

// This text is part of the comparison, so changing a word here makes existing golden files differ
// until they are rewritten.
constexpr std::string_view kHeader =
    "# Golden screens: per screen 25 rows of text (CP437 as UTF-8, NUL as U+2400), the\n"
    "# foreground (attribute bits 0-3) and the background + 8 for blink (bits 4-7) of every\n"
    "# cell as hex digits, and the cursor. Rewrite with NOOSE_UPDATE_GOLDEN=1.\n";

// Two digits put the bar at index 2, where Report looks for it to recognise a row.
std::string RowPrefix(int row) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%02d|", row);
  return prefix;
}

// The 25 rows of one section, each cell written by `cell`.
template <typename CellText>
void AppendRows(std::string& out, const TextScreen& screen, CellText cell) {
  // Rows and columns count from 1. The closing bar keeps trailing blanks visible in the file.
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    out += RowPrefix(row);
    for (int col = 1; col <= TextScreen::kCols; ++col) cell(out, screen.At(row, col));
    out += "|\n";
  }
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The code points of a line, each kept as its UTF-8 bytes, so cells line up for the markers.
std::vector<std::string> CodePoints(std::string_view line) {
  std::vector<std::string> points;
  // Bytes of the form 10xxxxxx continue the code point before them. The length starts at 1, so
  // even a stray continuation byte moves the loop on.
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    while (i + length < line.size() &&
           (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80)
      ++length;
    points.emplace_back(line.substr(i, length));
    i += length;
  }
  return points;
}

// "^" under every code point that differs between the two lines.
std::string Markers(std::string_view want, std::string_view got) {
  const std::vector<std::string> a = CodePoints(want);
  const std::vector<std::string> b = CodePoints(got);
  std::string markers;
  // The surplus of the longer line is marked too: "abc" against "axcd" gives " ^ ^".
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    markers += i < a.size() && i < b.size() && a[i] == b[i] ? ' ' : '^';
  }
  return markers;
}

// Lines are paired by position and never realigned, so one line added or lost makes those after it
// show as different wherever they do not happen to match.
std::string Report(const std::filesystem::path& file, std::string_view golden,
                   std::string_view actual) {
  const std::vector<std::string> want = Lines(golden);
  const std::vector<std::string> got = Lines(actual);
  std::ostringstream out;
  out << "the screens differ from " << file.string()
      << " (run with NOOSE_UPDATE_GOLDEN=1 to rewrite it):\n";
  std::string screen;
  std::string section;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    // The new text names the place; the golden line stands in once the new text has run out.
    const std::string& line = i < got.size() ? got[i] : want[i];
    // Screen and section are tracked on equal lines too, so a later difference can be placed. The
    // screen heading must be tested first, as it may hold no bar either and would pass for a
    // section; "cursor 5,10 shown" gives the section "cursor".
    if (line.starts_with("== ")) {
      screen = line;
    } else if (!line.empty() && line[0] != '#' && line.find('|') == std::string::npos) {
      section = line.substr(0, line.find(' '));
    }
    const std::string* a = i < want.size() ? &want[i] : nullptr;
    const std::string* b = i < got.size() ? &got[i] : nullptr;
    if (a && b && *a == *b) continue;
    out << screen << " " << section;
    if (line.size() > 3 && line[2] == '|') out << " row " << line.substr(0, 2);
    out << " (line " << i + 1 << ")\n";
    out << "  golden: " << (a ? *a : "<missing>") << "\n";
    out << "  now:    " << (b ? *b : "<missing>") << "\n";
    // The ten blanks match the width of the two labels above, so each marker stands under its
    // cell.
    if (a && b) out << "          " << Markers(*a, *b) << "\n";
  }
  return out.str();
}

// Only the exact value 1 asks for a rewrite; an unset variable or any other value leaves the
// comparison on.
bool UpdateRequested() {
  const char* update = std::getenv("NOOSE_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

}  // namespace

// Three grids of the same shape keep characters and colours apart, so a change of colour alone
// leaves the text rows equal. An attribute of 0x9E is written as E in the foreground grid and 9 in
// the background grid, which is background 1 with blink.
std::string GoldenScreenText(const TextScreen& screen) {
  std::string out = "text\n";
  AppendRows(out, screen, [](std::string& text, Cell cell) {
    AppendUtf8(text, cell.ch == 0 ? kNulGlyph : Cp437ToUnicode(cell.ch));
  });
  out += "foreground\n";
  AppendRows(out, screen, [](std::string& text, Cell cell) { text += kHexDigits[cell.attr & 15]; });
  out += "background\n";
  AppendRows(out, screen, [](std::string& text, Cell cell) { text += kHexDigits[cell.attr >> 4]; });
  out += "cursor " + std::to_string(screen.CursorRow()) + "," + std::to_string(screen.CursorCol()) +
         (screen.CursorVisible() ? " shown\n" : " hidden\n");
  return out;
}

// The order of the span is kept and matters, because the comparison goes by position in the file.
std::string GoldenFileText(std::span<const NamedScreen> screens) {
  std::string out(kHeader);
  for (const NamedScreen& named : screens) {
    out += "== ";
    out += named.name;
    out += " ==\n";
    out += GoldenScreenText(named.screen);
  }
  return out;
}

// A form feed is handled here and not passed to the driver. Text before it is written first, so
// the clear uses the attribute those bytes left behind: in "AB\fCD" the window is cleared after
// AB, and CD starts at its top left.
void CallerTerminal::Feed(std::string_view bytes) {
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t formFeed = bytes.find('\f', start);
    // Without a form feed the length is huge, and substr cuts it to the rest of the bytes.
    driver_.Write(bytes.substr(start, formFeed - start));
    if (formFeed == std::string_view::npos) break;
    screen_.ClearWindow(driver_.Attribute());
    screen_.SetCursor(screen_.WindowTop(), 1);
    start = formFeed + 1;
  }
}

// A requested rewrite succeeds without comparing anything, so a run in that mode says nothing
// about whether the screens changed.
GoldenResult CompareGolden(const std::filesystem::path& file, std::string_view actual) {
  if (UpdateRequested()) {
    std::error_code error;
    // A failure here is not reported by itself; a directory that is still absent makes the open
    // below fail.
    std::filesystem::create_directories(file.parent_path(), error);
    // Written beside the file and renamed over it: two tests writing the same golden file
    // never leave half a file.
    std::filesystem::path temporary = file;
    // The process number keeps two test processes from writing to the same temporary file.
    temporary += ".new" + std::to_string(::getpid());
    {
      // The inner scope closes the stream, so its buffered bytes reach the file before the rename.
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(actual.data(), static_cast<std::streamsize>(actual.size()));
      if (!out) return {false, "cannot write " + temporary.string()};
    }
    std::filesystem::rename(temporary, file, error);
    if (error) return {false, "cannot rename " + temporary.string() + ": " + error.message()};
    return {true, "rewrote " + file.string()};
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return {false, "no golden file " + file.string() +
                       " (run the test with NOOSE_UPDATE_GOLDEN=1 to write it)"};
  }
  std::ostringstream golden;
  golden << in.rdbuf();
  // The match is byte for byte, header included; the report is built only when it fails.
  if (golden.str() == actual) return {true, {}};
  return {false, Report(file, golden.str(), actual)};
}

GoldenResult CompareGoldenScreens(const std::filesystem::path& file,
                                  std::span<const NamedScreen> screens) {
  return CompareGolden(file, GoldenFileText(screens));
}

}  // namespace platform::testing
