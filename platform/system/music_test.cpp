/*
 * Feeds macro strings to ParseMusic and checks the pitch, sounding time and following gap of the
 * notes that come back. Every call starts from fresh settings (tempo 120, octave 4, length 4, 7/8
 * sounding), so each expected value depends on its own string alone. The last test turns to
 * malformed and oversized input, where mostly the number of notes matters.
 */
#include "platform/system/music.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Reference pitches, equal temperament with middle C starting octave 3.
constexpr double kC3 = 261.626, kCSharp3 = 277.183, kD3 = 293.665, kE3 = 329.628;
constexpr double kA3 = 440.0;

// Pitches match within 0.01 Hz because the reference values are rounded; times are whole
// milliseconds and must be equal. A wrong count returns from this helper before the loop can index
// a missing note, but the calling test goes on.
void ExpectNotes(std::string_view macro, const std::vector<Note>& expected) {
  SCOPED_TRACE(std::string(macro.substr(0, 40)));
  std::vector<Note> notes = ParseMusic(macro);
  ASSERT_EQ(notes.size(), expected.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(notes[i].frequencyHz, expected[i].frequencyHz, 0.01);
    EXPECT_EQ(notes[i].durationMs, expected[i].durationMs);
    EXPECT_EQ(notes[i].gapMs, expected[i].gapMs);
  }
}

TEST(MusicTest, PitchOfNotesOctavesAndNoteNumbers) {
  struct {
    const char* macro;
    double hz;
  } const cases[] = {
      {"O3A", kA3},       {"A", 880.0},  // octave 4 until told
      {"o3a", kA3},       {"O3C", kC3},       {"N37", kC3},      {"N46", kA3},
      {"N1", 32.703},     {"N84", 3951.066},  {"N99", 3951.066}, {"O3C#", kCSharp3},
      {"O3C+", kCSharp3}, {"O3D-", kCSharp3}, {"O3C-", 246.942}, {"O3B+", 523.251},
      {"O3>A", 880.0},    {"O3<A", 220.0},    {"O0<A", 55.0},    {"O6>C", 2093.005},
      {"O9A", 3520.0},    {"O 3 A", kA3},     {"O3 MN A", kA3},  {"O3L8<<>A", 220.0},
  };
  // Note number n is semitone n - 1, so N37 is semitone 36, C of octave 3. N99 is held to 84, and
  // < at octave 0 or > at octave 6 changes nothing.
  for (const auto& c : cases) {
    std::vector<Note> notes = ParseMusic(c.macro);
    ASSERT_EQ(notes.size(), 1u) << c.macro;
    EXPECT_NEAR(notes[0].frequencyHz, c.hz, 0.01) << c.macro;
  }
}

TEST(MusicTest, LengthsTempoDotsAndArticulation) {
  struct {
    const char* macro;
    int durationMs;
    int gapMs;
  } const cases[] = {
      {"C", 438, 62},  // T120 L4 MN: a 500 ms quarter, 7/8 sounding
      {"MNC", 438, 62},   {"MLC", 500, 0},    {"MSC", 375, 125},    {"L8C", 219, 31},
      {"C8", 219, 31},    {"L2C", 875, 125},  {"C.", 656, 94},      {"C..", 766, 109},
      {"L8C.", 328, 47},  {"T60C", 875, 125}, {"T 240 C", 219, 31}, {"T10C", 1641, 234},
      {"T999C", 206, 29}, {"L0C", 1750, 250}, {"L99C", 27, 4},      {"C64", 27, 4},
      {"N37.", 656, 94},  {"MLN37", 500, 0},
  };
  // The gap is the rounded total less the rounded sounding time. T999 is held to 255: a quarter of
  // 235.29 ms gives a total of 235, 206 of it sounding and 29 silent.
  for (const auto& c : cases) {
    std::vector<Note> notes = ParseMusic(c.macro);
    ASSERT_EQ(notes.size(), 1u) << c.macro;
    EXPECT_EQ(notes[0].durationMs, c.durationMs) << c.macro;
    EXPECT_EQ(notes[0].gapMs, c.gapMs) << c.macro;
  }
}

TEST(MusicTest, LengthAfterANoteIsForThatNoteOnly) {
  ExpectNotes("O3C8D", {{kC3, 219, 31}, {kD3, 438, 62}});
}

TEST(MusicTest, PausesAreSilentForTheirWholeLength) {
  struct {
    const char* macro;
    int durationMs;
  } const cases[] = {
      {"P4", 500}, {"R8", 250},    {"P4.", 750},  {"P", 500},   {"L2P", 1000},
      {"N0", 500}, {"MSP1", 2000}, {"P 16", 125}, {"P0", 2000}, {"T60R2", 2000},
  };
  // N0 is a pause too, and MS does not shorten P1. P0 is raised to 1, a whole note of 2000 ms.
  for (const auto& c : cases) {
    ExpectNotes(c.macro, {{0, c.durationMs, 0}});
  }
}

TEST(MusicTest, TheGamesTunes) {
  // An eighth is 187.5 ms, rounded to 188; 164 sounding leaves 24.
  constexpr Note kEighth{0, 164, 24};  // T160: a 375 ms quarter
  constexpr Note kQuarter{0, 328, 47};
  auto at = [](Note n, double hz) {
    n.frequencyHz = hz;
    return n;
  };
  ExpectNotes("MBT160O3L8CDEDCDL4ECC", {at(kEighth, kC3), at(kEighth, kD3), at(kEighth, kE3),
                                        at(kEighth, kD3), at(kEighth, kC3), at(kEighth, kD3),
                                        at(kQuarter, kE3), at(kQuarter, kC3), at(kQuarter, kC3)});
  // T120: eighths of 250 ms, then a sixth of a whole note (333 ms) in octave 0.
  ExpectNotes("MBO2L8EFO0L6A", {{164.814, 219, 31}, {174.614, 219, 31}, {55.0, 292, 41}});
}

TEST(MusicTest, JunkIsSkippedAndNumbersAreBounded) {
  struct {
    std::string macro;
    std::size_t notes;
  } const cases[] = {
      {"", 0},
      {"xyz;!= 123", 0},
      {"N", 0},
      {"M", 0},
      {"MX", 0},
      {"MXC", 1},  // a lone M, then C
      {"T", 0},
      {"O3C#-+", 1},
      {"L" + std::string(10'000, '9') + "C", 1},
      {"T" + std::string(10'000, '9') + "C", 1},
      {"N" + std::string(10'000, '9'), 1},
      {"C" + std::string(10'000, '.'), 1},
      {std::string("C\0D", 3), 2},
  };
  // The macros are std::string so that the NUL in the last case reaches the parser, which skips it
  // and still plays D.
  for (const auto& c : cases) {
    EXPECT_EQ(ParseMusic(c.macro).size(), c.notes) << c.macro.substr(0, 40);
  }
  // Many dots approach twice the length and no more.
  EXPECT_EQ(ParseMusic("MLC" + std::string(10'000, '.'))[0].durationMs, 1000);
  // The length is held to 64, and 2000 / 64 = 31.25 ms rounds to 31.
  EXPECT_EQ(ParseMusic("L" + std::string(10'000, '9') + "MLC")[0].durationMs, 31);
}

}  // namespace
}  // namespace platform
