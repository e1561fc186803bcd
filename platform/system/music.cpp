// The music-macro interpreter of BASIC's PLAY, turned into a list of notes. Octave 3 starts
// at middle C (N37, 261.63 Hz), so A of octave 3 is 440 Hz; notes are equal-tempered.
// A whole note lasts four beats of 60000/T ms. Out-of-range numbers are clamped to the
// command's range, a command whose number is missing keeps its setting, and characters
// PLAY does not know are skipped, so any byte string plays without failing.
#include "platform/system/music.h"

#include "platform/system/dos_text.h"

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
    note.frequencyHz = 440.0 * std::pow(2.0, (semitone - kMiddleA) / 12.0);
    int total = static_cast<int>(std::lround(totalMs));
    note.durationMs = std::min(total, static_cast<int>(std::lround(totalMs * soundEighths_ / 8)));
    note.gapMs = total - note.durationMs;
    notes_.push_back(note);
  }

  void Rest(int length) {
    Note pause;
    pause.durationMs = static_cast<int>(std::lround(LengthMs(length)));
    notes_.push_back(pause);
  }

  // 1/length of a whole note, lengthened by the dots that follow: each dot adds half of
  // what the one before it added.
  double LengthMs(int length) {
    int dots = 0;
    while (pos_ < text_.size() && text_[pos_] == '.') ++dots, ++pos_;
    double wholeMs = 4 * 60'000.0 / tempo_;
    return wholeMs / length * (2.0 - std::ldexp(1.0, -dots));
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
