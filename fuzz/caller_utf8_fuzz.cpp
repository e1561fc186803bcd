// The caller's UTF-8 taken back into code page 437, on arbitrary bytes, against a decoder
// written here from the rules: ASCII as it is, a whole, shortest-form sequence of a character
// code page 437 has above 127 as that byte, everything else (a cut sequence, a stray
// continuation byte, an overlong form, a character without a byte) nothing, and a byte that
// cuts a sequence short starts afresh. Code page 437 text sent as UTF-8 comes back as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video/cp437_utf8.h"
#include "platform/video/renderer.h"

namespace {

// The byte above 127 whose glyph is `ch`, or 0.
unsigned char HighByteOf(char32_t ch) {
  for (int byte = 1; byte < 256; ++byte) {
    if (platform::Cp437ToUnicode(static_cast<unsigned char>(byte)) == ch) {
      return byte >= 0x80 ? static_cast<unsigned char>(byte) : 0;
    }
  }
  return 0;
}

std::string Reference(std::string_view in) {
  std::string out;
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF8   ? 0
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    if (length == 0) {
      ++i;
      continue;
    }
    std::size_t k = 1;
    while (k < length && i + k < in.size() &&
           (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80) {
      ++k;
    }
    if (k < length) {
      i += k;  // cut short: the next byte starts afresh
      continue;
    }
    char32_t ch = lead & (0x7F >> length);
    for (std::size_t j = 1; j < length; ++j)
      ch = (ch << 6) | (static_cast<unsigned char>(in[i + j]) & 0x3F);
    i += length;
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kLeast[length]) continue;
    if (const unsigned char byte = HighByteOf(ch)) out += static_cast<char>(byte);
  }
  return out;
}

std::string Decode(std::string_view in) {
  platform::Utf8ToCp437 decoder;
  std::string out;
  for (const char c : in) decoder.Feed(static_cast<std::uint8_t>(c), out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string decoded = Decode(bytes);
  if (decoded.size() > bytes.size()) __builtin_trap();
  if (decoded != Reference(bytes)) __builtin_trap();

  std::string utf8;
  platform::AppendCp437AsUtf8(utf8, bytes);
  if (Decode(utf8) != bytes) __builtin_trap();
  return 0;
}
