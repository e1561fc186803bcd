// The caller's UTF-8: the renderer's code page table both ways.
#include "platform/video/cp437_utf8.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/video/renderer.h"

namespace platform {

namespace {

using Pair = std::pair<char32_t, std::uint8_t>;

// Every glyph of the table with its byte, sorted by character, ASCII blank to tilde included.
// Made on the heap at its first use: a call that needs it is rare (a UTF-8 caller typing a
// character past ASCII), and as a static array it would push the program's variables onto
// one more page of every node.
const std::array<Pair, 255>& ReverseTable() {
  static const std::array<Pair, 255>* const table = [] {
    auto* pairs = new std::array<Pair, 255>{};
    for (int byte = 1; byte < 256; ++byte) {
      (*pairs)[static_cast<std::size_t>(byte - 1)] = {
          Cp437ToUnicode(static_cast<unsigned char>(byte)), static_cast<std::uint8_t>(byte)};
    }
    std::sort(pairs->begin(), pairs->end());
    return pairs;
  }();
  return *table;
}

}  // namespace

void AppendCp437AsUtf8(std::string& out, std::string_view cp437) {
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      AppendUtf8(out, Cp437ToUnicode(byte));
    }
  }
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<std::uint8_t>(ch);
  const auto& table = ReverseTable();
  const auto it = std::lower_bound(table.begin(), table.end(), Pair{ch, 0});
  if (it == table.end() || it->first != ch) return std::nullopt;
  return it->second;
}

void Utf8ToCp437::Feed(std::uint8_t byte, std::string& out) {
  if (missing_ > 0 && (byte & 0xC0) == 0x80) {
    ch_ = (ch_ << 6) | (byte & 0x3F);
    if (--missing_ > 0) return;
    if (ch_ < least_) return;  // an overlong form
    const std::optional<std::uint8_t> mapped = UnicodeToCp437(ch_);
    if (mapped && *mapped >= 0x80) out += static_cast<char>(*mapped);
    return;
  }
  missing_ = 0;  // a sequence cut short is dropped; this byte starts afresh
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else if ((byte & 0xE0) == 0xC0) {
    ch_ = byte & 0x1F;
    missing_ = 1;
    least_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    ch_ = byte & 0x0F;
    missing_ = 2;
    least_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    ch_ = byte & 0x07;
    missing_ = 3;
    least_ = 0x10000;
  }
  // A stray continuation byte or 0xF8-0xFF: nothing.
}

}  // namespace platform
