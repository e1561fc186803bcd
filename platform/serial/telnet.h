// The telnet protocol on a socket the door owns (a DOOR32.SYS telnet call, where the BBS hands
// over the caller's socket itself and does no telnet for the door). Pure: the bytes from the
// socket in, the caller's data bytes and the answers to send back out; the door's bytes in,
// the bytes for the socket out.
//
// The door offers to echo and to suppress go-ahead and asks the same of the client, and
// offers binary both ways. Option negotiation follows the "Q method": an option changes state
// only when asked to, an answer goes out only when the state changes, so no two ends can loop.
// Options the door does not know are refused. IAC IAC is a data byte 255; CR NUL and CR LF
// are one CR (ENTER), given at once; a subnegotiation (IAC SB ... IAC SE) is skipped whole;
// every other command (NOP, AYT, GA ...) is taken out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace telnet {
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

class TelnetFilter {
 public:
  // A subnegotiation longer than this is no client's: the filter goes back to data.
  static constexpr std::size_t kLongestSubnegotiation = 4096;

  // The door's offers at the start of the call (WILL ECHO, WILL SGA, WILL BINARY, DO SGA,
  // DO BINARY), noted as asked for.
  std::string Offers();

  // Bytes from the socket: the caller's data bytes are appended to `data`, the answers to
  // `replies`.
  void Receive(std::string_view bytes, std::string& data, std::string& replies);

  // The door's bytes as they go on the socket: every 255 doubled.
  static void Escape(std::string_view bytes, std::string& wire);

  // Whether an option is on: the door's side (`ours`, WILL) or the client's (DO).
  bool Enabled(std::uint8_t option, bool ours) const;

 private:
  enum class State : std::uint8_t { kData, kCr, kIac, kVerb, kSb, kSbIac };
  // The Q method's states of one side of one option.
  enum class Q : std::uint8_t { kNo, kYes, kWantYes, kWantNo };
  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  std::size_t sbLength_ = 0;
  std::array<Q, 256> us_{};    // WILL/WONT: what the door does
  std::array<Q, 256> them_{};  // DO/DONT: what the client does
};

}  // namespace platform
