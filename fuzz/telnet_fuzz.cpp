// Feeds arbitrary bytes from a telnet client to the telnet filter, whole and split where the
// first byte says, which must give the same data and answers. The data is never longer than
// the input, every answer is one whole negotiation command, and what the door sends, once
// escaped, comes back through a filter as it was sent when it holds no CR.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/serial/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool offered = (data[0] & 0x80) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = bytes.empty() ? 0 : (data[0] & 0x7F) % (bytes.size() + 1);

  platform::TelnetFilter whole;
  platform::TelnetFilter split;
  if (offered) {
    (void)whole.Offers();
    (void)split.Offers();
  }
  std::string wholeData, wholeReplies, splitData, splitReplies;
  whole.Receive(bytes, wholeData, wholeReplies);
  split.Receive(bytes.substr(0, cut), splitData, splitReplies);
  split.Receive(bytes.substr(cut), splitData, splitReplies);
  if (wholeData != splitData || wholeReplies != splitReplies) __builtin_trap();
  if (wholeData.size() > bytes.size()) __builtin_trap();
  if (wholeReplies.size() % 3 != 0) __builtin_trap();
  for (std::size_t i = 0; i < wholeReplies.size(); i += 3) {
    const auto iac = static_cast<std::uint8_t>(wholeReplies[i]);
    const auto verb = static_cast<std::uint8_t>(wholeReplies[i + 1]);
    if (iac != platform::telnet::kIac || verb < platform::telnet::kWill ||
        verb > platform::telnet::kDont) {
      __builtin_trap();
    }
  }

  if (bytes.find('\r') == std::string_view::npos) {
    std::string wire;
    platform::TelnetFilter::Escape(bytes, wire);
    platform::TelnetFilter back;
    std::string got, replies;
    back.Receive(wire, got, replies);
    if (got != bytes || !replies.empty()) __builtin_trap();
  }
  return 0;
}
