// Feeds arbitrary bytes to the key decoder, in one piece and byte by byte at one instant
// (which must give the same keys), and in pieces spread over time (each piece led by a byte
// giving its length and the gap before it). Every key must be one byte other than NUL or a
// NUL and a known scan code, there are never more keys than bytes, and no sequence is left
// open once its time has run out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/key_decoder.h"

namespace {

bool KnownScan(unsigned char scan) {
  return scan == 0x0F /* Shift-Tab */ || (scan >= 0x10 && scan <= 0x19) ||
         (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32) ||
         (scan >= 0x3B && scan <= 0x44) ||
         (scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4C && scan != 0x4E);
}

void Drain(platform::KeyDecoder& decoder, std::int64_t nowMs, std::vector<std::string>& keys) {
  std::size_t taken = 0;
  while (std::optional<std::string> key = decoder.Next(nowMs)) {
    if (key->size() == 1 && (*key)[0] == '\0') __builtin_trap();
    if (key->size() == 2 && ((*key)[0] != '\0' || !KnownScan((*key)[1]))) __builtin_trap();
    if (key->empty() || key->size() > 2) __builtin_trap();
    if (++taken > platform::KeyDecoder::kMaxQueuedKeys) __builtin_trap();
    keys.push_back(std::move(*key));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (size <= platform::KeyDecoder::kMaxQueuedKeys) {
    platform::KeyDecoder whole;
    platform::KeyDecoder split;
    std::vector<std::string> wholeKeys;
    std::vector<std::string> splitKeys;
    whole.Feed(bytes, 0);
    Drain(whole, 0, wholeKeys);
    for (char byte : bytes) {
      split.Feed(std::string_view(&byte, 1), 0);
      Drain(split, 0, splitKeys);
    }
    if (wholeKeys != splitKeys || wholeKeys.size() > size) __builtin_trap();
  }

  platform::KeyDecoder timed;
  std::vector<std::string> keys;
  std::int64_t now = 0;
  std::size_t fed = 0;
  for (std::size_t at = 0; at < size;) {
    unsigned char header = data[at++];
    now += (header >> 4) * 10;
    std::string_view piece = bytes.substr(at, header & 0x0F);
    at += piece.size();
    timed.Feed(piece, now);
    fed += piece.size();
    if (auto deadline = timed.Deadline()) {
      if (*deadline > now + platform::KeyDecoder::kSequenceTimeoutMs) __builtin_trap();
    }
    Drain(timed, now, keys);
    if (keys.size() > fed) __builtin_trap();
  }
  Drain(timed, now + platform::KeyDecoder::kSequenceTimeoutMs, keys);
  if (timed.Deadline() || keys.size() > fed) __builtin_trap();
  return 0;
}
