// The telnet filter: commands and negotiation taken out of the caller's bytes and answered.
#include "platform/serial/telnet.h"

namespace platform {

namespace {

using namespace telnet;

// What the door is willing to do itself, and what it lets the client do.
bool WeDo(std::uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool TheyMay(std::uint8_t option) {
  return option == kSuppressGoAhead || option == kBinary;
}

void Send(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

std::string TelnetFilter::Offers() {
  std::string out;
  for (const std::uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    if (us_[option] != Q::kNo) continue;
    us_[option] = Q::kWantYes;
    Send(out, kWill, option);
  }
  for (const std::uint8_t option : {kSuppressGoAhead, kBinary}) {
    if (them_[option] != Q::kNo) continue;
    them_[option] = Q::kWantYes;
    Send(out, kDo, option);
  }
  return out;
}

bool TelnetFilter::Enabled(std::uint8_t option, bool ours) const {
  return (ours ? us_ : them_)[option] == Q::kYes;
}

void TelnetFilter::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
  const bool askedUs = verb == kDo || verb == kDont;  // about what the door does
  const bool on = verb == kDo || verb == kWill;
  Q& q = askedUs ? us_[option] : them_[option];
  const bool allowed = askedUs ? WeDo(option) : TheyMay(option);
  const std::uint8_t yes = askedUs ? kWill : kDo;
  const std::uint8_t no = askedUs ? kWont : kDont;
  if (on) {
    switch (q) {
      case Q::kNo:
        if (allowed) {
          q = Q::kYes;
          Send(replies, yes, option);
        } else {
          Send(replies, no, option);  // refused; the state stays off
        }
        break;
      case Q::kWantYes:
        q = Q::kYes;  // the answer to our offer
        break;
      case Q::kWantNo:
        q = Q::kNo;  // an answer that crossed our withdrawal: it stays off
        break;
      case Q::kYes:
        break;
    }
  } else {
    switch (q) {
      case Q::kYes:
        q = Q::kNo;
        Send(replies, no, option);
        break;
      case Q::kWantYes:
      case Q::kWantNo:
        q = Q::kNo;  // our offer refused, or our withdrawal answered
        break;
      case Q::kNo:
        break;
    }
  }
}

void TelnetFilter::Receive(std::string_view bytes, std::string& data, std::string& replies) {
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::kCr:
        state_ = State::kData;
        if (b == 0 || b == '\n') break;  // the rest of the ENTER already given
        [[fallthrough]];
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          data += c;
          if (b == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        if (b == kIac) {
          data += c;
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          verb_ = b;
          state_ = State::kVerb;
        } else if (b == kSb) {
          sbLength_ = 0;
          state_ = State::kSb;
        } else {
          state_ = State::kData;  // NOP, DM, BRK, IP, AO, AYT, EC, EL, GA, a stray SE
        }
        break;
      case State::kVerb:
        Negotiate(verb_, b, replies);
        state_ = State::kData;
        break;
      case State::kSb:
        if (b == kIac) {
          state_ = State::kSbIac;
        } else if (++sbLength_ > kLongestSubnegotiation) {
          state_ = State::kData;
        }
        break;
      case State::kSbIac:
        // IAC SE ends it; IAC IAC is a 255 inside it; anything else is skipped with it.
        state_ = b == kSe ? State::kData : State::kSb;
        break;
    }
  }
}

void TelnetFilter::Escape(std::string_view bytes, std::string& wire) {
  // A screen has few or no 255s: the runs between them go over whole.
  for (std::size_t at = bytes.find(static_cast<char>(kIac)); at != std::string_view::npos;
       at = bytes.find(static_cast<char>(kIac))) {
    wire.append(bytes.substr(0, at + 1));
    wire += static_cast<char>(kIac);
    bytes.remove_prefix(at + 1);
  }
  wire.append(bytes);
}

}  // namespace platform
