// The telnet filter as a telnet client drives it: its negotiation at the start answered and
// never typed, IAC IAC, the two forms of ENTER, subnegotiations skipped whole and 255 doubled
// on the way out; each case fed whole, one byte at a time and split at every position.
#include "platform/serial/telnet.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using namespace telnet;

// The braces pick the initializer-list constructor, so the string is three bytes long whatever
// they hold. With kBinary the last byte is 0, and it stays in the string instead of ending it.
std::string Cmd(std::uint8_t verb, std::uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}
// kSbS and kSeS are built from this string during start-up, so it has to stay above them.
const std::string kIacS(1, static_cast<char>(kIac));
const std::string kSbS = kIacS + static_cast<char>(kSb);
const std::string kSeS = kIacS + static_cast<char>(kSe);
// Neither WeDo nor TheyMay accepts these three options, so a request to turn one on draws a
// refusal: WILL gets DONT, DO gets WONT.
constexpr std::uint8_t kNaws = 31;
constexpr std::uint8_t kTerminalType = 24;
constexpr std::uint8_t kLinemode = 34;

struct Result {
  std::string data;
  std::string replies;
  bool operator==(const Result&) const = default;
};

// The input fed in the given pieces, after the door's offers when `offered`.
Result Filter(const std::vector<std::string_view>& pieces, bool offered) {
  TelnetFilter filter;
  // The offer bytes are dropped, but the call leaves the offered options at kWantYes, so a
  // client's agreement is then taken without a reply.
  if (offered) (void)filter.Offers();
  Result r;
  // One filter and one Result serve all the pieces: a command cut between two of them is finished
  // from the state the filter kept, and the output accumulates.
  for (std::string_view piece : pieces) filter.Receive(piece, r.data, r.replies);
  return r;
}

struct Case {
  const char* name;
  bool offered;
  // A std::string, because several inputs hold NUL bytes that a plain C string would end at.
  std::string in;
  std::string data;
  std::string replies;
};

TEST(TelnetFilter, TakesOutCommandsAndAnswersWhateverThePieces) {
  // In "CR then a command then LF" the IAC ends the wait for the second half of ENTER, so the
  // later LF counts as data and the result is "\r\n". In "CR CR is two" the second CR is data and
  // starts a new wait, which swallows the LF. Literals are split after \xFF and \0 so that the
  // next character is not read as part of the escape.
  const Case cases[] = {
      {"plain keys", false, "abc\b", "abc\b", ""},
      {"a client's opening, after the door's offers", true,
       Cmd(kDo, kEcho) + Cmd(kDo, kSuppressGoAhead) + Cmd(kWill, kSuppressGoAhead) +
           Cmd(kDo, kBinary) + Cmd(kWill, kBinary) + Cmd(kWill, kNaws) + Cmd(kWill, kTerminalType) +
           Cmd(kDo, kLinemode) + "y",
       "y", Cmd(kDont, kNaws) + Cmd(kDont, kTerminalType) + Cmd(kWont, kLinemode)},
      {"a client asking first", false,
       Cmd(kDo, kEcho) + Cmd(kWill, kSuppressGoAhead) + Cmd(kDo, kBinary) + Cmd(kWill, kEcho), "",
       Cmd(kWill, kEcho) + Cmd(kDo, kSuppressGoAhead) + Cmd(kWill, kBinary) + Cmd(kDont, kEcho)},
      {"asked twice, answered once", false, Cmd(kDo, kEcho) + Cmd(kDo, kEcho), "",
       Cmd(kWill, kEcho)},
      {"an offer refused stays quiet", true, Cmd(kDont, kEcho) + Cmd(kWont, kBinary) + "x", "x",
       ""},
      {"switched off after on", true, Cmd(kDo, kEcho) + Cmd(kDont, kEcho), "", Cmd(kWont, kEcho)},
      {"off when off: no answer", false, Cmd(kDont, kEcho) + Cmd(kWont, kNaws), "", ""},
      {"IAC IAC is 255", false, "a" + kIacS + kIacS + "b",
       "a\xFF"
       "b",
       ""},
      {"CR NUL is one ENTER", false,
       std::string("1\r\0"
                   "2",
                   4),
       "1\r2", ""},
      {"CR LF is one ENTER", false, "1\r\n2", "1\r2", ""},
      {"CR CR is two", false, "\r\r\n", "\r\r", ""},
      {"a lone LF stays", false, "\n", "\n", ""},
      {"CR then a command then LF", false, "\r" + Cmd(kWont, kNaws) + "\n", "\r\n", ""},
      {"subnegotiation skipped whole", false,
       "a" + kSbS + static_cast<char>(kNaws) + std::string("\0\x50\0\x18", 4) + kSeS + "b", "ab",
       ""},
      {"255 inside a subnegotiation", false,
       kSbS + static_cast<char>(kNaws) + kIacS + kIacS + "\x18" + kSeS + "z", "z", ""},
      {"terminal type sent", false,
       kSbS + static_cast<char>(kTerminalType) + '\0' + "ANSI" + kSeS + "q", "q", ""},
      {"other commands", false,
       "a" + kIacS + "\xF1" + kIacS + "\xF6" + kIacS + "\xF9" + kIacS + "\xF4" + "b", "ab", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result want{c.data, c.replies};
    EXPECT_EQ(Filter({c.in}, c.offered), want);
    // These views point into c.in. They are cut from a string_view because std::string::substr
    // would return a temporary, leaving each stored view dangling.
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < c.in.size(); ++i)
      bytes.push_back(std::string_view(c.in).substr(i, 1));
    EXPECT_EQ(Filter(bytes, c.offered), want) << "one byte at a time";
    // Both pieces are non-empty: a three-byte input is cut after bytes 1 and 2, and a one-byte
    // input is not split at all.
    for (std::size_t cut = 1; cut < c.in.size(); ++cut) {
      const std::string_view in(c.in);
      EXPECT_EQ(Filter({in.substr(0, cut), in.substr(cut)}, c.offered), want) << "split at " << cut;
    }
  }
}

TEST(TelnetFilter, OffersOnceAndKnowsWhatIsOn) {
  TelnetFilter filter;
  EXPECT_EQ(filter.Offers(), Cmd(kWill, kEcho) + Cmd(kWill, kSuppressGoAhead) +
                                 Cmd(kWill, kBinary) + Cmd(kDo, kSuppressGoAhead) +
                                 Cmd(kDo, kBinary));
  // The first call moved all five entries from kNo to kWantYes, and Offers skips whatever is not
  // kNo.
  EXPECT_EQ(filter.Offers(), "") << "already asked";
  std::string data;
  std::string replies;
  // DO ECHO settles the door's side of echo, while WILL BINARY settles only the client's side of
  // binary. The door's own binary offer stays at kWantYes, which Enabled does not count as on.
  filter.Receive(Cmd(kDo, kEcho) + Cmd(kWill, kBinary), data, replies);
  EXPECT_TRUE(filter.Enabled(kEcho, true));
  EXPECT_TRUE(filter.Enabled(kBinary, false));
  EXPECT_FALSE(filter.Enabled(kBinary, true)) << "not answered yet";
  EXPECT_EQ(replies, "");
}

TEST(TelnetFilter, AnOverlongSubnegotiationGivesTheLineBack) {
  TelnetFilter filter;
  std::string data;
  std::string replies;
  // The first 4096 bytes are within the limit; the 4097th exceeds it, is dropped itself and
  // returns the filter to data, so "ok" comes through. With one x fewer, the "o" would be lost.
  filter.Receive(kSbS + std::string(TelnetFilter::kLongestSubnegotiation + 1, 'x') + "ok", data,
                 replies);
  EXPECT_EQ(data, "ok");
}

TEST(TelnetFilter, EscapeDoublesEvery255) {
  // Kept apart from the text around it, since in a literal such as "\xFFb" the b would be taken as
  // another hex digit.
  const std::string ff(1, '\xFF');
  const struct {
    std::string in;
    std::string wire;
  } cases[] = {
      {"a" + ff + ff + "b\r\n", "a" + ff + ff + ff + ff + "b\r\n"},
      {"\xC9\xCD", "\xC9\xCD"},
      {"", ""},
      {ff, ff + ff},
      {ff + "mid" + ff, ff + ff + "mid" + ff + ff},
      {"end" + ff, "end" + ff + ff},
  };
  for (const auto& c : cases) {
    std::string wire = "kept";  // what is already there stays in front
    TelnetFilter::Escape(c.in, wire);
    EXPECT_EQ(wire, "kept" + c.wire) << c.in;
  }
}

}  // namespace
}  // namespace platform
