// The text screen as a picture.
#include "tools/screen_picture.h"

#include <zlib.h>

#include <array>
#include <cstdint>

#include "platform/video/font8x8.h"

namespace tools {
namespace {

// Each font pixel becomes a 2 x 2 block, so an 80 x 25 screen gives a picture of 640 x 400 pixels.
constexpr int kScale = 2;
constexpr int kCell = 8;
constexpr int kWidth = platform::TextScreen::kCols * kCell * kScale;
constexpr int kHeight = platform::TextScreen::kRows * kCell * kScale;

// The PC's 16 text colours.
constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The strokes of a box-drawing character: 0 none, 1 single, 2 double, towards each edge.
struct Arms {
  // kBoxArms fills these by position, so the order must stay up, down, left, right. For example
  // 0xB5, the third entry, is {1, 1, 2, 0}: a single vertical with a double arm to the left.
  int up, down, left, right;
};

// Code page 437 0xB3 to 0xDA.
constexpr std::array<Arms, 0xDA - 0xB3 + 1> kBoxArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
}};

using Bits = std::array<std::uint8_t, 8>;

// Column 0 is the most significant bit, leftmost on the screen. Both x and y must lie in 0 to 7,
// as y indexes the array unchecked.
void Set(Bits& bits, int x, int y) {
  bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
}
// A straight stroke of a glyph: the column of a vertical one or the row of a horizontal one,
// and its two ends, both lit.
struct Stroke {
  int along = 0;
  int from = 0;
  int to = 0;
};
void VLine(Bits& bits, const Stroke& s) {
  for (int y = s.from; y <= s.to; ++y) Set(bits, s.along, y);
}
void HLine(Bits& bits, const Stroke& s) {
  for (int x = s.from; x <= s.to; ++x) Set(bits, x, s.along);
}

// Single strokes run along row and column 3, double ones along 2 and 5. A double stroke's
// line on the side of a crossing stroke stops at that stroke; the line on the other side runs
// on to the far line of the stroke it turns into.
Bits BoxGlyph(const Arms& a) {
  Bits bits{};
  // Each takes the weight of a crossing stroke and gives the line of it that is met first (near)
  // or last (far) when counting up from 0: 2 and 5 for a double stroke, 3 and 3 for a single or
  // absent one.
  const auto nearStop = [](int w) { return w == 2 ? 2 : 3; };
  const auto farStop = [](int w) { return w == 2 ? 5 : 3; };
  // Vertical strokes.
  if (a.up == 1 && a.down == 1) {
    // A single stroke with both arms runs unbroken, even across a double one. Strokes reach rows 0
    // and 7 so that neighbouring cells join without a gap.
    VLine(bits, {.along = 3, .from = 0, .to = 7});
  } else {
    const bool hDouble = a.left == 2 || a.right == 2;
    // A lone single arm ends on the nearest line of a double stroke, row 2 from above or row 5
    // from below, which leaves the space between the two lines open.
    if (a.up == 1) VLine(bits, {.along = 3, .from = 0, .to = hDouble ? 2 : 3});
    if (a.down == 1) VLine(bits, {.along = 3, .from = hDouble ? 5 : 3, .to = 7});
  }
  // Side 0 is the left line of a double vertical and side 1 the right; own is the arm leaving on
  // that line's side. For 0xC9, {0, 2, 0, 2}, column 2 has no own arm and starts at row 2, the
  // outer corner, while column 5 meets the right arm and starts at row 5, the inner corner.
  for (int side = 0; side < 2; ++side) {
    const int x = side == 0 ? 2 : 5;
    const int own = side == 0 ? a.left : a.right;
    const int other = side == 0 ? a.right : a.left;
    if (a.up == 2) {
      // With an arm on its own side the line stops there even if the stroke goes on below, so
      // 0xCE, double in all four directions, keeps an open centre. With no such arm it runs
      // through to 7 or turns at the far line.
      const int end = own > 0 ? nearStop(own) : a.down == 2 ? 7 : farStop(other);
      VLine(bits, {.along = x, .from = 0, .to = end});
    }
    if (a.down == 2) {
      const int start = own > 0 ? farStop(own) : a.up == 2 ? 0 : nearStop(other);
      VLine(bits, {.along = x, .from = start, .to = 7});
    }
  }
  // Horizontal strokes.
  if (a.left == 1 && a.right == 1) {
    HLine(bits, {.along = 3, .from = 0, .to = 7});
  } else {
    const bool vDouble = a.up == 2 || a.down == 2;
    if (a.left == 1) HLine(bits, {.along = 3, .from = 0, .to = vDouble ? 2 : 3});
    if (a.right == 1) HLine(bits, {.along = 3, .from = vDouble ? 5 : 3, .to = 7});
  }
  // The same rule turned on its side: side 0 is the upper line, and own is the vertical arm
  // leaving above or below it.
  for (int side = 0; side < 2; ++side) {
    const int y = side == 0 ? 2 : 5;
    const int own = side == 0 ? a.up : a.down;
    const int other = side == 0 ? a.down : a.up;
    if (a.left == 2) {
      const int end = own > 0 ? nearStop(own) : a.right == 2 ? 7 : farStop(other);
      HLine(bits, {.along = y, .from = 0, .to = end});
    }
    if (a.right == 2) {
      const int start = own > 0 ? farStop(own) : a.left == 2 ? 0 : nearStop(other);
      HLine(bits, {.along = y, .from = start, .to = 7});
    }
  }
  return bits;
}

// PNG stores its integers most significant byte first: 640 becomes 00 00 02 80.
void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, but the CRC covers the type and the data, hence the joined
// body. The type must have at least four characters.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  AppendBigEndian(png,
                  static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                     static_cast<uInt>(body.size()))));
}

}  // namespace

std::array<std::uint8_t, 8> CellGlyph(unsigned char ch) {
  // This range must match the bounds of kBoxArms, whose first entry is 0xB3.
  if (ch >= 0xB3 && ch <= 0xDA) return BoxGlyph(kBoxArms[ch - 0xB3]);
  switch (ch) {
    // The three shades light 2, 4 and 6 of every 8 pixels, with alternate rows shifted so the dots
    // interleave.
    case 0xB0:
      return {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22};
    case 0xB1:
      return {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    case 0xB2:
      return {0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB};
    case 0xDB:
      return {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    case 0xDC:
      return {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    case 0xDD:
      return {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    case 0xDE:
      return {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    case 0xDF:
      return {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    default:
      return platform::FontGlyph(ch);
  }
}

std::string ScreenPng(const platform::TextScreen& screen) {
  // One palette index a pixel, each row led by filter type 0.
  std::string raw;
  raw.reserve(static_cast<std::size_t>((kWidth + 1) * kHeight));
  for (int row = 1; row <= platform::TextScreen::kRows; ++row) {
    for (int y = 0; y < kCell * kScale; ++y) {
      raw += '\0';
      for (int col = 1; col <= platform::TextScreen::kCols; ++col) {
        const platform::Cell cell = screen.At(row, col);
        // Dividing y by kScale repeats each glyph row: picture rows 0 and 1 of a cell both show
        // glyph row 0.
        const std::uint8_t line = CellGlyph(cell.ch)[static_cast<std::size_t>(y / kScale)];
        const char fg = static_cast<char>(cell.attr & 0x0F);
        // Bit 7 of the attribute is dropped, so backgrounds come only from the first eight
        // colours: 0x9E gives foreground 14 on background 1.
        const char bg = static_cast<char>((cell.attr >> 4) & 0x07);
        for (int x = 0; x < kCell * kScale; ++x) raw += (line & (0x80 >> (x / kScale))) ? fg : bg;
      }
    }
  }
  // The size goes in as the buffer's capacity, the worst case for this input, and compress2
  // replaces it with the length it wrote, to which the buffer is then cut.
  uLongf packedSize = ::compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  ::compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  packed.resize(packedSize);

  std::string png = "\x89PNG\r\n\x1A\n";
  std::string header;
  AppendBigEndian(header, kWidth);
  AppendBigEndian(header, kHeight);
  // The explicit length is needed because the literal holds zero bytes, at which a plain
  // conversion would stop.
  header += std::string("\x08\x03\x00\x00\x00", 5);  // 8-bit palette indices
  AppendChunk(png, "IHDR", header);
  std::string palette;
  // The entries go out in table order, since the pixels hold attribute values used directly as
  // indices. PNG requires this chunk before IDAT.
  for (const auto& rgb : kPalette) palette.append(reinterpret_cast<const char*>(rgb.data()), 3);
  AppendChunk(png, "PLTE", palette);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", "");
  return png;
}

}  // namespace tools
