// The music-macro interpreter of BASIC's PLAY, turned into a list of notes. Octave 3 starts
// at middle C (N37, 261.63 Hz), so A of octave 3 is 440 Hz; notes are equal-tempered.
// A whole note lasts four beats of 60000/T ms. Out-of-range numbers are clamped to the
// command's range, a command whose number is missing keeps its setting, and characters
// PLAY does not know are skipped, so any byte string plays without failing.
#include "platform/system/music.h"

#include "platform/system/dos_text.h"
#include "platform/system/text_number.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

// Semitones above C of the note letters A to G.
constexpr int kNoteSemitone[7] = {9, 11, 0, 2, 4, 5, 7};
constexpr int kMiddleA = 3 * 12 + 9;  // A of octave 3
constexpr int kHighestNote = 84;      // N84: B of octave 6
constexpr int kNumberCap = 1'000'000;

// 2 to the power k/12 for the twelve semitones of an octave.
constexpr double kSemitoneRatio[12] = {
    1.0,
    1.0594630943592953,
    1.122462048309373,
    1.189207115002721,
    1.2599210498948732,
    1.3348398541700344,
    1.4142135623730951,
    1.4983070768766815,
    1.5874010519681994,
    1.6817928305074290,
    1.7817974362806785,
    1.8877486253633868,
};

// The equal-tempered ratio of a note `semitones` above (or below) another: whole octaves are
// exact doublings.
double EqualTempered(int semitones) {
  int octaves = semitones / 12;
  int within = semitones % 12;
  if (within < 0) {
    within += 12;
    --octaves;
  }
  double ratio = kSemitoneRatio[within];
  for (; octaves > 0; --octaves) ratio *= 2;
  for (; octaves < 0; ++octaves) ratio /= 2;
  return ratio;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class MusicReader {
 public:
  explicit MusicReader(std::string_view macro) : text_(macro) {}

  std::vector<Note> Run() {
    while (pos_ < text_.size()) Step(UpperChar(text_[pos_++]));
    return std::move(notes_);
  }

 private:
  void Step(char command) {
    switch (command) {
      case 'A':
      case 'B':
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
        PlayLetter(command);
        break;
      case 'N':
        PlayNumbered();
        break;
      case 'P':
      case 'R':
        Rest(std::clamp(ReadNumber(true).value_or(length_), 1, 64));
        break;
      case 'T':
        if (auto n = ReadNumber(true)) tempo_ = std::clamp(*n, 32, 255);
        break;
      case 'O':
        if (auto n = ReadNumber(true)) octave_ = std::clamp(*n, 0, 6);
        break;
      case 'L':
        if (auto n = ReadNumber(true)) length_ = std::clamp(*n, 1, 64);
        break;
      case '<':
        octave_ = std::max(octave_ - 1, 0);
        break;
      case '>':
        octave_ = std::min(octave_ + 1, 6);
        break;
      case 'M':
        Mode();
        break;
      default:  // blanks, ';' and anything PLAY does not know
        break;
    }
  }

  // MN plays 7/8 of each note, ML all of it, MS 3/4; MB and MF only choose background or
  // foreground play, which the speaker decides.
  void Mode() {
    if (pos_ >= text_.size()) return;
    switch (UpperChar(text_[pos_])) {
      case 'N':
        soundEighths_ = 7;
        break;
      case 'L':
        soundEighths_ = 8;
        break;
      case 'S':
        soundEighths_ = 6;
        break;
      case 'B':
      case 'F':
        break;
      default:
        return;  // a lone M: the next character is a command of its own
    }
    ++pos_;
  }

  void PlayLetter(char letter) {
    int semitone = octave_ * 12 + kNoteSemitone[letter - 'A'];
    if (pos_ < text_.size()) {
      const char accidental = text_[pos_];
      const int shift = (accidental == '#' || accidental == '+') ? 1 : accidental == '-' ? -1 : 0;
      semitone += shift;
      if (shift != 0) ++pos_;
    }
    int length = std::clamp(ReadNumber(false).value_or(length_), 1, 64);
    Sound(semitone, length);
  }

  void PlayNumbered() {
    auto n = ReadNumber(true);
    if (!n) return;
    int number = std::min(*n, kHighestNote);
    if (number == 0) {
      Rest(length_);
    } else {
      Sound(number - 1, length_);
    }
  }

  void Sound(int semitone, int length) {
    double totalMs = LengthMs(length);
    Note note;
    note.frequencyHz = 440.0 * EqualTempered(semitone - kMiddleA);
    int total = static_cast<int>(RoundHalfAway(totalMs));
    note.durationMs = std::min(total, static_cast<int>(RoundHalfAway(totalMs * soundEighths_ / 8)));
    note.gapMs = total - note.durationMs;
    notes_.push_back(note);
  }

  void Rest(int length) {
    Note pause;
    pause.durationMs = static_cast<int>(RoundHalfAway(LengthMs(length)));
    notes_.push_back(pause);
  }

  // 1/length of a whole note, lengthened by the dots that follow: each dot adds half of
  // what the one before it added.
  double LengthMs(int length) {
    int dots = 0;
    while (pos_ < text_.size() && text_[pos_] == '.') ++dots, ++pos_;
    double wholeMs = 4 * 60'000.0 / tempo_;
    double lastDot = 1.0;  // 2 to the power -dots
    for (int i = 0; i < dots && lastDot > 0; ++i) lastDot /= 2;
    return wholeMs / length * (2.0 - lastDot);
  }

  // Digits at the current place, capped so a run of digits cannot overflow. Blanks before
  // them are skipped for commands that need a number.
  std::optional<int> ReadNumber(bool skipBlanks) {
    std::size_t at = pos_;
    if (skipBlanks) {
      while (at < text_.size() && text_[at] == ' ') ++at;
    }
    if (at >= text_.size() || !IsDigit(text_[at])) return std::nullopt;
    int value = 0;
    while (at < text_.size() && IsDigit(text_[at])) {
      value = std::min(value * 10 + (text_[at++] - '0'), kNumberCap);
    }
    pos_ = at;
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int tempo_ = 120;
  int octave_ = 4;
  int length_ = 4;
  int soundEighths_ = 7;
  std::vector<Note> notes_;
};

}  // namespace

std::vector<Note> ParseMusic(std::string_view macro) {
  return MusicReader(macro).Run();
}

}  // namespace platform
