// Terminal key sequences to PC keys. The sequences are looked up in one table after the
// parameters are reduced: a modifier (xterm's ESC[1;5A for Ctrl-Up) is dropped, so the key
// arrives plain, as the door knows no Ctrl-cursor keys.
#include "platform/console/key_decoder.h"

#include <array>
#include <utility>

#include "platform/system/fixed_text.h"
#include "platform/video/renderer.h"

namespace platform {

namespace {

constexpr unsigned char kEsc = 0x1B;
// Longer parameter strings than any keyboard sends are skipped without being kept.
constexpr std::size_t kMaxSequence = 16;

struct SequenceKey {
  FixedText<8> sequence;  // after the Esc, parameters reduced
  std::uint8_t scan;
};

constexpr std::uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40,
                       kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44;
// Shift-Tab, which xterm sends as CSI Z, is the PC's back-tab: byte 0 and scan code 0Fh.
constexpr std::uint8_t kShiftTab = 0x0F;
constexpr std::uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D,
                       kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;

constexpr SequenceKey kSequences[] = {
    // xterm cursor keys, normal and application mode.
    {"[A", kUp},
    {"[B", kDown},
    {"[C", kRight},
    {"[D", kLeft},
    {"[H", kHome},
    {"[F", kEnd},
    {"[Z", kShiftTab},
    {"OA", kUp},
    {"OB", kDown},
    {"OC", kRight},
    {"OD", kLeft},
    {"OH", kHome},
    {"OF", kEnd},
    // xterm F1-F4: SS3 plain, CSI when modified (ESC[1;2P).
    {"OP", kF1},
    {"OQ", kF2},
    {"OR", kF3},
    {"OS", kF4},
    {"[P", kF1},
    {"[Q", kF2},
    {"[R", kF3},
    {"[S", kF4},
    // VT220 editing keypad (Find/Select taken as Home/End); 7~ 8~ are rxvt's Home/End.
    {"[1~", kHome},
    {"[2~", kIns},
    {"[3~", kDel},
    {"[4~", kEnd},
    {"[5~", kPgUp},
    {"[6~", kPgDn},
    {"[7~", kHome},
    {"[8~", kEnd},
    // VT220 function keys.
    {"[11~", kF1},
    {"[12~", kF2},
    {"[13~", kF3},
    {"[14~", kF4},
    {"[15~", kF5},
    {"[17~", kF6},
    {"[18~", kF7},
    {"[19~", kF8},
    {"[20~", kF9},
    {"[21~", kF10},
    // Linux console F1-F5.
    {"[[A", kF1},
    {"[[B", kF2},
    {"[[C", kF3},
    {"[[D", kF4},
    {"[[E", kF5},
};

// Scan codes of the letter keys A-Z on the PC keyboard, which Alt+letter reports.
constexpr std::array<std::uint8_t, 26> kLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

constexpr std::optional<std::uint8_t> LookUpSequence(std::string_view sequence) {
  for (const SequenceKey& entry : kSequences) {
    if (entry.sequence == sequence) return entry.scan;
  }
  return std::nullopt;
}

static_assert(LookUpSequence("[[E") == kF5 && LookUpSequence("[21~") == kF10);

constexpr std::optional<std::uint8_t> LetterScan(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return kLetterScan[byte - 'a'];
  if (byte >= 'A' && byte <= 'Z') return kLetterScan[byte - 'A'];
  return std::nullopt;
}

static_assert(LetterScan('x') == 0x2D && LetterScan('N') == 0x31 && LetterScan('q') == 0x10);

// Parameter and intermediate bytes of a CSI or SS3 sequence. rxvt ends its shifted editing
// keys with '$' (ESC[3$), so '$' counts as a final byte.
constexpr bool IsSequenceMiddle(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x3F && byte != '$';
}
constexpr bool IsSequenceFinal(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || byte == '$';
}

// The CP437 byte of a Unicode character in 128-255, the part of the code page a keyboard
// types (accented letters, a few symbols); 0 when the code page has no such character.
unsigned char Cp437FromUnicode(char32_t ch) {
  for (int byte = 128; byte < 256; ++byte) {
    if (Cp437ToUnicode(static_cast<unsigned char>(byte)) == ch) {
      return static_cast<unsigned char>(byte);
    }
  }
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  if (state_ != State::kGround && nowMs >= deadline_) TimeOut();
  if (bytes.empty()) return;
  for (char byte : bytes) Step(static_cast<unsigned char>(byte));
  if (state_ != State::kGround) deadline_ = nowMs + kSequenceTimeoutMs;
}

std::optional<std::string> KeyDecoder::Next(std::int64_t nowMs) {
  if (keys_.empty() && state_ != State::kGround && nowMs >= deadline_) TimeOut();
  if (keys_.empty()) return std::nullopt;
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return deadline_;
}

void KeyDecoder::Step(unsigned char byte) {
  if (state_ != State::kGround) afterCr_ = false;
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEsc:
      Escape(byte);
      break;
    case State::kCsi:
    case State::kLinux:
    case State::kSs3:
      Sequence(byte);
      break;
    case State::kUtf8:
      Utf8(byte);
      break;
  }
}

// Enter is CR; a terminal that sends LF alone gets Enter too, and the LF of a CR LF pair is
// the same key. NUL (Ctrl-@) is dropped: alone it would read as the half of an extended key.
void KeyDecoder::Ground(unsigned char byte) {
  bool crBefore = std::exchange(afterCr_, false);
  if (byte == kEsc) {
    state_ = State::kEsc;
  } else if (byte == '\r') {
    afterCr_ = true;
    Emit("\r");
  } else if (byte == '\n') {
    if (!crBefore) Emit("\r");
  } else if (byte == 0x08 || byte == 0x7F) {
    Emit("\b");
  } else if (byte == 0) {
    // dropped
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    pending_.assign(1, static_cast<char>(byte));
    utf8Length_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
  } else {
    Emit(std::string(1, static_cast<char>(byte)));
  }
}

// The byte after an Esc: a sequence introducer, Alt+key, or another key after a lone Esc.
void KeyDecoder::Escape(unsigned char byte) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    pending_.assign(1, static_cast<char>(byte));
    overflow_ = false;
  } else if (byte == kEsc) {
    Emit("\x1B");  // the first Esc was a key; the second may start a sequence
  } else if (byte >= 0x20 && byte <= 0x7E) {
    state_ = State::kGround;
    if (auto scan = LetterScan(byte)) EmitExtended(*scan);
  } else {
    state_ = State::kGround;
    Emit("\x1B");
    Ground(byte);
  }
}

// Inside ESC[ or ESC O. A byte that cannot continue the sequence ends it unknown and is
// taken afresh (an Esc starts the next one).
void KeyDecoder::Sequence(unsigned char byte) {
  if (state_ == State::kCsi && pending_ == "[" && byte == '[') {
    state_ = State::kLinux;
    pending_ += '[';
  } else if (state_ != State::kLinux && IsSequenceMiddle(byte)) {
    if (pending_.size() < kMaxSequence) {
      pending_ += static_cast<char>(byte);
    } else {
      overflow_ = true;
    }
  } else if (IsSequenceFinal(byte) || (state_ == State::kLinux && byte >= 0x20 && byte < 0x7F)) {
    Finish(byte);
  } else {
    Reset();
    Ground(byte);
  }
}

// A complete sequence: keep the introducer, the first parameter where the final byte is '~'
// (or an rxvt modifier final), and the final byte; the rest are modifiers.
void KeyDecoder::Finish(unsigned char final) {
  std::string reduced;
  if (state_ == State::kLinux) {
    reduced = "[[";
    reduced += static_cast<char>(final);
  } else {
    reduced = pending_.substr(0, 1);
    if (final == '~' || final == '$' || final == '^' || final == '@') {
      std::size_t end = pending_.find_first_of(";:", 1);
      reduced += pending_.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      reduced += '~';
    } else {
      reduced += static_cast<char>(final);
    }
  }
  bool overflowed = overflow_;
  Reset();
  if (overflowed) return;
  if (auto scan = LookUpSequence(reduced)) EmitExtended(*scan);
}

// A multi-byte UTF-8 character becomes its CP437 byte; one the code page lacks is dropped.
// Bytes that are not UTF-8 after all pass as themselves.
void KeyDecoder::Utf8(unsigned char byte) {
  if ((byte & 0xC0) != 0x80) {
    EmitRawBytes();
    Ground(byte);
    return;
  }
  pending_ += static_cast<char>(byte);
  if (pending_.size() < utf8Length_) return;
  char32_t ch = static_cast<unsigned char>(pending_[0]) & (0x7F >> utf8Length_);
  for (std::size_t i = 1; i < pending_.size(); ++i) {
    ch = (ch << 6) | (static_cast<unsigned char>(pending_[i]) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  bool valid = ch >= kLeast[utf8Length_] && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF);
  if (!valid) {
    EmitRawBytes();
    return;
  }
  Reset();
  if (unsigned char cp437 = Cp437FromUnicode(ch)) Emit(std::string(1, static_cast<char>(cp437)));
}

// Nothing more came: a lone Esc is the Esc key, ESC O alone is Alt-O; any other open
// sequence is dropped.
void KeyDecoder::TimeOut() {
  State state = state_;
  bool bare = pending_.size() == 1 && !overflow_;
  if (state == State::kUtf8) {
    EmitRawBytes();
    return;
  }
  Reset();
  if (state == State::kEsc) {
    Emit("\x1B");
  } else if (state == State::kSs3 && bare) {
    EmitExtended(*LetterScan('O'));
  }
}

void KeyDecoder::Emit(std::string key) {
  if (keys_.size() < kMaxQueuedKeys) keys_.push_back(std::move(key));
}

void KeyDecoder::EmitExtended(std::uint8_t scan) {
  Emit(std::string{'\0', static_cast<char>(scan)});
}

void KeyDecoder::EmitRawBytes() {
  std::string bytes = std::move(pending_);
  Reset();
  for (char byte : bytes) Emit(std::string(1, byte));
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  pending_.clear();
  overflow_ = false;
  utf8Length_ = 0;
}

}  // namespace platform
