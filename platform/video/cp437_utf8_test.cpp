// The caller's UTF-8: every byte 128-255 out and back, the control-byte glyphs in the table
// but never typed, the renderer drawing the same characters, and typed UTF-8 in pieces.
#include "platform/video/cp437_utf8.h"

#include <gtest/gtest.h>

#include "platform/video/renderer.h"
#include "platform/video/text_screen.h"

namespace platform {
namespace {

// Sends code page 437 bytes out as UTF-8 and takes typed UTF-8 back, checking that the two
// directions agree for bytes 128-255. The characters are also looked for in the renderer's own
// output, so the encoder and the drawn screen cannot drift apart. Bytes below 128 are treated
// unevenly: they go out unchanged and their glyphs are in the reverse table, yet the decoder
// refuses those glyphs.
std::string Encode(std::string_view cp437) {
  std::string out;
  AppendCp437AsUtf8(out, cp437);
  return out;
}

// Uses a new decoder per call, so a character left unfinished at the end is dropped silently and
// cannot affect the next call.
std::string Decode(std::string_view utf8) {
  Utf8ToCp437 decoder;
  std::string out;
  for (const char c : utf8) decoder.Feed(static_cast<std::uint8_t>(c), out);
  return out;
}

// What the renderer sends for a screen that holds `byte` in its first cell and blanks
// elsewhere.
std::string RenderedCell(std::uint8_t byte) {
  TextScreen screen;
  screen.Put(1, 1, byte, 0x07);
  return RenderFrame(nullptr, CaptureFrame(screen), RenderOptions{});
}

TEST(Cp437Utf8, HighBytesGoOutAsTheRenderersCharactersAndComeBack) {
  for (int b = 128; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = Encode(one);
    ASSERT_GE(utf8.size(), 2u);
    for (const char c : utf8) EXPECT_NE(static_cast<unsigned char>(c), 0xFF);
    EXPECT_NE(RenderedCell(static_cast<std::uint8_t>(b)).find(utf8), std::string::npos)
        << "the renderer draws another character";
    EXPECT_EQ(Decode(utf8), one);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(b))), b);
  }
  EXPECT_EQ(Encode("\xC9\xCD\xBB"), "\u2554\u2550\u2557");  // ╔═╗
  EXPECT_EQ(Encode("\xDB\xB0"), "\u2588\u2591");            // █░
}

TEST(Cp437Utf8, ControlBytesStayControlsAndTheirGlyphsAreNeverTyped) {
  for (int b = 0; b < 128; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Encode(one), one) << b;
  }
  // Starts at 1 because the reverse table has no entry for byte 0.
  for (int b = 1; b < 32; ++b) {
    SCOPED_TRACE(b);
    const char32_t glyph = Cp437ToUnicode(static_cast<unsigned char>(b));
    EXPECT_EQ(UnicodeToCp437(glyph), b) << "the table knows the glyph";
    std::string utf8;
    AppendUtf8(utf8, glyph);
    EXPECT_NE(RenderedCell(static_cast<std::uint8_t>(b)).find(utf8), std::string::npos);
    // The lookup succeeds, but Feed passes on only mapped bytes from 0x80 up.
    EXPECT_EQ(Decode(utf8), "") << "typed, it would be a control byte";
  }
  EXPECT_EQ(UnicodeToCp437(U'\u2302'), 127);
  EXPECT_EQ(Decode("\u2302"), "");
}

TEST(Cp437Utf8, TypedUtf8InPiecesAndWhatIsNoCp437) {
  const std::string typed = "a\u00E9\u2500b\u00FC\u25A0";  // a é ─ b ü ■
  const std::string want =
      "a\x82\xC4"
      "b\x81\xFE";
  EXPECT_EQ(Decode(typed), want) << "fed one byte at a time";
  // In "cut short by another", E2 expects two more bytes, C3 is no continuation and starts afresh,
  // and C3 A9 gives U+00E9, byte 0x82. The overlong C0 81 decodes to 1, below the least value 0x80
  // for two bytes. The surrogate is decoded but found in no table entry.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } kCases[] = {
      {"not in the code page", "x\u20AC\U0001F600y", "xy"},
      {"overlong", "\xC0\x81z", "z"},
      {"stray continuation", "\x80\xBFz", "z"},
      {"cut short by ASCII", "\xE2\x94z", "z"},
      {"cut short by another", "\xE2\xC3\xA9", "\x82"},
      {"bytes no UTF-8 has", "\xF8\xFFz", "z"},
      {"surrogate", "\xED\xA0\x80z", "z"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Decode(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace platform
