// The local console on a real terminal, and the headless console used when there is none.
// The terminal console owns the terminal while the door runs: raw mode and the alternate
// screen on opening, the text screen drawn there frame by frame, keys decoded into PC keys,
// and the old mode and main screen given back on closing, for the sysop's shell, at exit()
// and on a fatal signal. A terminal of fewer than 25 rows shows the status rows on its last
// two and as much of the text window above them as fits, following the cursor; one narrower
// than 80 columns shows one line saying so. A resized terminal is drawn anew.
#pragma once

#include <termios.h>

#include "platform/console/console.h"
#include "platform/console/key_decoder.h"
#include "platform/system/unique_fd.h"
#include "platform/video/renderer.h"

namespace platform {

class TerminalConsole final : public Console {
 public:
  // Takes over the terminal open on `fd` and closes it with the console.
  TerminalConsole(UniqueFd fd, Clock& clock, bool monochrome);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  TextScreen& Screen() override { return screen_; }
  std::string ReadKey() override;
  int PollFd() const override;
  int PendingKeyTimeoutMs() override;
  void Present() override;
  bool Monochrome() const override { return monochrome_; }
  // Headless once it has left the caller's terminal.
  bool Headless() const override { return left_; }
  int ToneFd() const override { return toneFd_; }
  void Suspend() override;
  void Resume() override;
  void SetLog(Log& log) override { log_ = &log; }
  bool LeaveCallersTerminal(int callerFd) override;

 private:
  void Take();
  void GiveBack();
  void ReadAvailable(std::int64_t nowMs);
  bool WriteAll(std::string_view bytes);

  UniqueFd fd_;
  Clock& clock_;
  bool monochrome_;
  int toneFd_ = -1;
  termios saved_{};
  bool active_ = false;       // raw mode and alternate screen are ours
  bool inputClosed_ = false;  // the terminal hung up
  bool stalled_ = false;      // the terminal stopped taking output
  bool left_ = false;         // the terminal carries the caller: never touched again
  TextScreen screen_;
  KeyDecoder decoder_;
  Frame previous_;
  bool havePrevious_ = false;  // previous_ is what the terminal shows
  // The terminal's size as last seen (80 x 25 when it does not say), the first window row
  // shown on a terminal of fewer rows, and the notice of a terminal too narrow.
  int rows_ = TextScreen::kRows;
  int cols_ = TextScreen::kCols;
  int firstWindowRow_ = 1;
  bool narrowShown_ = false;
  bool narrowLogged_ = false;
  Log* log_ = nullptr;
};

// No terminal: the screen lives in memory only and no key ever arrives.
class HeadlessConsole final : public Console {
 public:
  explicit HeadlessConsole(bool monochrome) : monochrome_(monochrome) {}
  TextScreen& Screen() override { return screen_; }
  std::string ReadKey() override { return {}; }
  int PollFd() const override { return -1; }
  void Present() override {}
  bool Monochrome() const override { return monochrome_; }
  bool Headless() const override { return true; }
  void Suspend() override {}
  void Resume() override {}

 private:
  bool monochrome_;
  TextScreen screen_;
};

}  // namespace platform
