// Code page 437 on a caller's UTF-8 terminal: the door's bytes sent as the characters the
// renderer draws for them, and the caller's typed UTF-8 taken back into code page 437. Pure:
// bytes in, bytes out; the decoder keeps a character that arrives in pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Bytes 0-127 as they are (on the line the control bytes act as controls), 128-255 as their
// UTF-8 characters from the code page table.
void AppendCp437AsUtf8(std::string& out, std::string_view cp437);

// The byte of code page 437 whose glyph is `ch`: ASCII for itself, 128-255 and the glyphs of
// 1-31 and 127 (the smiley, the card suits, the house ...) for theirs; none for the rest.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// A caller's UTF-8, byte by byte, back into code page 437: ASCII as it is, a character whose
// byte is 128-255 as that byte. A character that only the control-byte glyphs show (typed ♪
// would be 13, ENTER), one that code page 437 lacks, and malformed bytes give nothing.
class Utf8ToCp437 {
 public:
  void Feed(std::uint8_t byte, std::string& out);

 private:
  char32_t ch_ = 0;
  int missing_ = 0;     // continuation bytes still to come
  char32_t least_ = 0;  // the smallest character of this length: shorter forms are malformed
};

}  // namespace platform
