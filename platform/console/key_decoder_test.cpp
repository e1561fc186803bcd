// Terminal key sequences to PC keys: the sequence table fed whole and byte by byte, the
// timing of a lone Esc and of half sequences, Alt+letter, unknown sequences and garbage.
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace platform {
namespace {

using Keys = std::vector<std::string>;

// The brace list makes a two-character string that keeps its leading zero byte; a string built
// from a C literal would stop at that byte and come out empty.
std::string Ext(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// GoogleTest wants parameter names unique within a suite and free of spaces and punctuation, so
// "esc then x at 50 ms" becomes "esc_then_x_at_50_ms". Two labels that differ only in punctuation
// would collide.
std::string TestName(const char* text) {
  std::string name;
  for (const char* c = text; *c; ++c) {
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
}

// Not a passive read: once the queue is empty, Next also settles an open sequence whose deadline
// is at or before nowMs. The time passed in therefore decides whether a pending Esc shows up among
// the keys.
Keys Drain(KeyDecoder& decoder, std::int64_t nowMs) {
  Keys keys;
  while (auto key = decoder.Next(nowMs)) keys.push_back(*key);
  return keys;
}

struct DecodeCase {
  const char* name;
  // A std::string, not a C string, so that a row can hold a zero byte, given with its explicit
  // length.
  std::string input;
  Keys expected;
};

// Each input must leave the decoder in the ground state by its last byte, because both tests
// expect no deadline afterwards; inputs that need a timeout belong in kTimingCases. For "ctrl-f5"
// the pending text "[15;5" is cut at the semicolon and closed as "[15~", which gives 3Fh. Literals
// are split before a letter or digit that could be read as part of the hex escape: "\x1B" followed
// directly by "a" would be one escape.
const DecodeCase kDecodeCases[] = {
    {"printable", "a Z~", {"a", " ", "Z", "~"}},
    {"enter cr", "\r", {"\r"}},
    {"enter lf alone", "\n", {"\r"}},
    {"enter cr lf once", "\r\n\r", {"\r", "\r"}},
    {"backspace", std::string("\x7F\x08"), {"\b", "\b"}},
    {"control bytes pass", "\t\x03\x1A", {"\t", "\x03", "\x1A"}},
    {"nul dropped", std::string("\0x", 2), {"x"}},
    {"xterm up", "\x1B[A", {Ext(0x48)}},
    {"xterm down", "\x1B[B", {Ext(0x50)}},
    {"xterm right", "\x1B[C", {Ext(0x4D)}},
    {"xterm left", "\x1B[D", {Ext(0x4B)}},
    {"xterm home", "\x1B[H", {Ext(0x47)}},
    {"xterm end", "\x1B[F", {Ext(0x4F)}},
    {"ss3 up", "\x1BOA", {Ext(0x48)}},
    {"ss3 down", "\x1BOB", {Ext(0x50)}},
    {"ss3 right", "\x1BOC", {Ext(0x4D)}},
    {"ss3 left", "\x1BOD", {Ext(0x4B)}},
    {"ss3 home", "\x1BOH", {Ext(0x47)}},
    {"ss3 end", "\x1BOF", {Ext(0x4F)}},
    {"ss3 f1-f4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E)}},
    {"ctrl-up plain", "\x1B[1;5A", {Ext(0x48)}},
    {"shift-f1 csi", "\x1B[1;2P", {Ext(0x3B)}},
    {"shift-f2 ss3", "\x1BO2Q", {Ext(0x3C)}},
    {"ctrl-f5", "\x1B[15;5~", {Ext(0x3F)}},
    {"vt220 editing keys",
     "\x1B[1~\x1B[2~\x1B[3~\x1B[4~\x1B[5~\x1B[6~",
     {Ext(0x47), Ext(0x52), Ext(0x53), Ext(0x4F), Ext(0x49), Ext(0x51)}},
    {"vt220 f1-f5",
     "\x1B[11~\x1B[12~\x1B[13~\x1B[14~\x1B[15~",
     {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E), Ext(0x3F)}},
    {"vt220 f6-f10",
     "\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~",
     {Ext(0x40), Ext(0x41), Ext(0x42), Ext(0x43), Ext(0x44)}},
    {"rxvt home end", "\x1B[7~\x1B[8~", {Ext(0x47), Ext(0x4F)}},
    {"rxvt shifted del, ctrl pgup", "\x1B[3$\x1B[5^", {Ext(0x53), Ext(0x49)}},
    {"linux f1-f5",
     "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E",
     {Ext(0x3B), Ext(0x3C), Ext(0x3D), Ext(0x3E), Ext(0x3F)}},
    {"alt-x", "\x1Bx", {Ext(0x2D)}},
    {"alt-shift-x", "\x1BX", {Ext(0x2D)}},
    {"alt-n", "\x1Bn", {Ext(0x31)}},
    {"alt-q alt-m alt-a",
     "\x1Bq\x1Bm\x1B"
     "a",
     {Ext(0x10), Ext(0x32), Ext(0x1E)}},
    {"alt-digit dropped",
     "\x1B"
     "1z",
     {"z"}},
    {"esc esc sequence", "\x1B\x1B[A", {"\x1B", Ext(0x48)}},
    {"esc then enter", "\x1B\r", {"\x1B", "\r"}},
    {"esc then del", "\x1B\x7F", {"\x1B", "\b"}},
    {"unknown f12 dropped", "\x1B[24~x", {"x"}},
    {"shift-tab", "\x1B[Zy", {Ext(0x0F), "y"}},
    {"unknown linux key dropped", "\x1B[[Gb", {"b"}},
    {"device attributes reply dropped", "\x1B[?1;2cq", {"q"}},
    {"sequence cut by control byte", "\x1B[1\r", {"\r"}},
    {"sequence cut by esc", "\x1B[2\x1B[B", {Ext(0x50)}},
    {"overlong parameters dropped", "\x1B[" + std::string(100, '1') + "~z", {"z"}},
    {"overlong then a table key", "\x1B[" + std::string(40, '1') + ";1A\x1B[A", {Ext(0x48)}},
    {"utf-8 to cp437", "\xC3\xA9\xC3\xB1\xC2\xBD", {"\x82", "\xA4", "\xAB"}},
    {"utf-8 outside cp437 dropped",
     "\xE2\x82\xAC"
     "a",
     {"a"}},
    {"stray high bytes pass", "\x80\xFF", {"\x80", "\xFF"}},
    {"broken utf-8 passes as bytes", "\xC3z", {"\xC3", "z"}},
    {"overlong utf-8 passes as bytes", "\xE0\x80\x80", {"\xE0", "\x80", "\x80"}},
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// Feeding and draining at time 0 rules out any timeout, so the keys come from the bytes alone.
TEST_P(DecodeTest, Whole) {
  KeyDecoder decoder;
  decoder.Feed(GetParam().input, 0);
  EXPECT_EQ(Drain(decoder, 0), GetParam().expected);
  EXPECT_FALSE(decoder.Deadline());
}

// The same rows must give the same keys when the state has to survive between calls. Draining
// after every byte also shows that no key waits for a timeout.
TEST_P(DecodeTest, ByteByByte) {
  KeyDecoder decoder;
  Keys keys;
  std::int64_t now = 0;
  for (char byte : GetParam().input) {
    decoder.Feed(std::string_view(&byte, 1), now);
    for (const std::string& key : Drain(decoder, now)) keys.push_back(key);
    // Must stay below the 50 ms timeout, or the sequences would be broken up between their bytes.
    now += 10;
  }
  EXPECT_EQ(keys, GetParam().expected);
  EXPECT_FALSE(decoder.Deadline());
}

INSTANTIATE_TEST_SUITE_P(Sequences, DecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& test) { return TestName(test.param.name); });

TEST(KeyDecoder, LoneEscIsDecidedAtFiftyMs) {
  KeyDecoder decoder;
  decoder.Feed("\x1B", 1000);
  // 1000 + 50; the deadline itself already counts as expired, hence nothing at 1049 and the key at
  // 1050.
  EXPECT_EQ(decoder.Deadline(), 1050);
  EXPECT_EQ(decoder.Next(1049), std::nullopt);
  EXPECT_EQ(decoder.Next(1050), "\x1B");
  EXPECT_EQ(decoder.Next(1050), std::nullopt);
  EXPECT_FALSE(decoder.Deadline());
}

struct TimingCase {
  const char* name;
  std::string first;  // fed at 0 ms
  std::string second;
  std::int64_t secondAtMs;
  Keys expected;  // everything, once all time has run out
};

// In "timeout counts from the last byte" the deadline is 0 + 50, so "5~" at 49 still completes
// "[15~". One millisecond later the open part would be dropped and "5" and "~" would arrive as
// plain keys.
const TimingCase kTimingCases[] = {
    {"alt-x at 49 ms", "\x1B", "x", 49, {Ext(0x2D)}},
    {"esc then x at 50 ms", "\x1B", "x", 50, {"\x1B", "x"}},
    {"csi completed in time", "\x1B[", "A", 49, {Ext(0x48)}},
    {"esc [ timed out is dropped", "\x1B[", "A", 50, {"A"}},
    {"esc O timed out is alt-o", "\x1BO", "", 0, {Ext(0x18)}},
    {"esc O then P in time is f1", "\x1BO", "P", 30, {Ext(0x3B)}},
    {"half parameters timed out", "\x1B[1;", "5A", 60, {"5", "A"}},
    {"timeout counts from the last byte", "\x1B[1", "5~", 49, {Ext(0x3F)}},
    {"utf-8 lead timed out", "\xC3", "\xA9", 50, {"\xC3", "\xA9"}},
};

class TimingTest : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TimingTest, DecidesAtTheDeadline) {
  const TimingCase& c = GetParam();
  KeyDecoder decoder;
  decoder.Feed(c.first, 0);
  // Draining one millisecond early leaves a sequence due at 50 still open, so the second Feed has
  // to settle it before taking its own bytes. In the 60 ms row this drain, at 59, settles it
  // instead. The clamp keeps the time from going negative when the second feed is at 0.
  Keys keys = Drain(decoder, c.secondAtMs - 1 < 0 ? 0 : c.secondAtMs - 1);
  decoder.Feed(c.second, c.secondAtMs);
  // Far past any deadline these rows can set, so whatever is still open is settled here; the "esc
  // O" row, whose second input is empty, depends on it.
  for (const std::string& key : Drain(decoder, 10'000)) keys.push_back(key);
  EXPECT_EQ(keys, c.expected);
  EXPECT_FALSE(decoder.Deadline());
}

INSTANTIATE_TEST_SUITE_P(Timing, TimingTest, ::testing::ValuesIn(kTimingCases),
                         [](const auto& test) { return TestName(test.param.name); });

TEST(KeyDecoder, TheStepsOfASplitSequenceMoveTheDeadline) {
  KeyDecoder decoder;
  decoder.Feed("\x1B", 0);
  decoder.Feed("[", 40);
  // The "[" at 40 moves the deadline from 50 to 90, which is why the "A" at 80 still completes the
  // arrow key.
  EXPECT_EQ(decoder.Deadline(), 90);
  EXPECT_EQ(decoder.Next(89), std::nullopt);
  decoder.Feed("A", 80);
  EXPECT_EQ(Drain(decoder, 80), Keys{Ext(0x48)});
}

TEST(KeyDecoder, KeysNobodyTakesAreBounded) {
  KeyDecoder decoder;
  decoder.Feed(std::string(10'000, 'a'), 0);
  // The first 256 keys are kept and the other 9744 are lost; once drained, the queue takes new
  // keys again.
  EXPECT_EQ(Drain(decoder, 0).size(), KeyDecoder::kMaxQueuedKeys);
  decoder.Feed("b", 1);
  EXPECT_EQ(Drain(decoder, 1), Keys{"b"});
}

TEST(KeyDecoder, RandomBytesGiveOnlyWellFormedKeysAndTheDecoderRecovers) {
  // The scan codes an extended key may carry here. Shift-Tab's 0Fh is left out because the
  // generator cannot produce a 'Z': its code is even and it is not in the alphabet. Adding it
  // there means adding 0Fh here.
  std::set<int> scans;
  for (int scan = 0x3B; scan <= 0x44; ++scan) scans.insert(scan);
  for (int scan : {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53}) scans.insert(scan);
  // The letter rows of the PC keyboard: Q-P, A-L, Z-M.
  for (int scan = 0x10; scan <= 0x19; ++scan) scans.insert(scan);
  for (int scan = 0x1E; scan <= 0x26; ++scan) scans.insert(scan);
  for (int scan = 0x2C; scan <= 0x32; ++scan) scans.insert(scan);

  std::mt19937 random(7);
  std::uniform_int_distribution<int> byteOf(0, 255);
  std::uniform_int_distribution<int> lengthOf(1, 64);
  // Escape-heavy garbage reaches the sequence states far more often than uniform bytes.
  const std::string alphabet = "\x1B[O;0123456789~ABCDPQRS$^\xC3\xE2\x80\xA9";
  // One decoder serves all rounds, so a sequence cut off at the end of one chunk runs into the
  // next.
  KeyDecoder decoder;
  std::int64_t now = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string chunk;
    int length = lengthOf(random);
    for (int i = 0; i < length; ++i) {
      int b = byteOf(random);
      // Odd values go in as they are, while even ones pick a character from the alphabet, so about
      // half the bytes come from it.
      chunk += (b & 1) ? static_cast<char>(b) : alphabet[b % alphabet.size()];
    }
    // A step of 60 outlasts the timeout and one of 5 does not, so open sequences are both expired
    // and continued across chunks.
    now += round % 3 == 0 ? 60 : 5;
    decoder.Feed(chunk, now);
    for (const std::string& key : Drain(decoder, now)) {
      // Fatal, unlike the checks below, since those index into the key.
      ASSERT_TRUE(key.size() == 1 || key.size() == 2);
      if (key.size() == 1) {
        EXPECT_NE(key[0], '\0');
      } else {
        EXPECT_EQ(key[0], '\0');
        EXPECT_TRUE(scans.count(static_cast<unsigned char>(key[1]))) << int(key[1]);
      }
    }
  }
  // Settles and discards what the last chunk left open; otherwise its keys could come out ahead of
  // the arrow key expected below.
  Drain(decoder, now + 1000);
  decoder.Feed("\x1B[B", now + 1000);
  EXPECT_EQ(Drain(decoder, now + 1000), Keys{Ext(0x50)});
}

}  // namespace
}  // namespace platform
