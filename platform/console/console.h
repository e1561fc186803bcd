// The local console of the BBS machine: the text screen the sysop watches and the sysop's
// keyboard. The real console renders the text screen on a terminal (raw mode, alternate
// screen, restored on every way out) and decodes its keys into PC key codes; a headless
// console keeps the screen in memory and never delivers a key.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/log.h"
#include "platform/video/text_screen.h"

namespace platform {

class Console {
 public:
  virtual ~Console() = default;

  virtual TextScreen& Screen() = 0;
  // One key without waiting: "" when none, one byte for an ordinary key, or two bytes
  // (0, scan code) for an extended key such as F1 (0, 3Bh).
  virtual std::string ReadKey() = 0;
  // Descriptor to wait on for keys, -1 when there is none.
  virtual int PollFd() const = 0;
  // Milliseconds until a half-read key sequence must be decided (a lone Esc), 0 when keys
  // are already waiting, -1 if none.
  virtual int PendingKeyTimeoutMs() { return -1; }
  // Draws what changed on the text screen since the last frame. Called before every wait.
  virtual void Present() = 0;
  // No colours on this console (NO_COLOR, or a monochrome terminal).
  virtual bool Monochrome() const = 0;
  // No terminal at all: nothing is drawn, no key ever arrives.
  virtual bool Headless() const = 0;
  // A Linux virtual console, whose tone generator the speaker can drive; -1 if none.
  virtual int ToneFd() const { return -1; }
  // Hands the terminal back in its normal mode and main screen, cleared (for the sysop's
  // shell), and takes it again afterwards with a full repaint.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Where the console reports what the sysop must know about it (a terminal too narrow to
  // show the screen).
  virtual void SetLog(Log&) {}
  // The caller's line has been opened on `callerFd`: a console on that very terminal lets it
  // go (without touching the mode the line is now set to) and is headless from then on, its
  // screen kept. True when it let go.
  virtual bool LeaveCallersTerminal(int /*callerFd*/) { return false; }
};

// Opens the console: HANGDOOR_CONSOLE names a terminal device or is "none"; else /dev/tty.
// Headless when there is no terminal or it is a terminal that carries, or may carry, the
// caller: the one behind any of `callerFds` (negative entries are skipped).
std::unique_ptr<Console> OpenLocalConsole(const Environment& env, Clock& clock,
                                          std::initializer_list<int> callerFds);
inline std::unique_ptr<Console> OpenLocalConsole(const Environment& env, Clock& clock,
                                                 int callerFd) {
  return OpenLocalConsole(env, clock, {callerFd});
}

// True when `fd` is a terminal and `otherFd` is that same terminal (also when one of them is
// /dev/tty, the controlling terminal, and the other the device behind it).
bool SameTerminal(int fd, int otherFd);

// A terminal that shows no colours: NO_COLOR set to anything but empty text, or TERM unset,
// "dumb", a monochrome entry ("...-m", "...-mono") or a DEC VT terminal ("vt100", "vt220").
bool MonochromeTerminal(const Environment& env);

// The terminal the program was started from (/dev/tty), for a program that cannot run
// without one (doorcfg); nullptr when there is none. Monochrome as MonochromeTerminal says.
std::unique_ptr<Console> OpenControllingTerminal(const Environment& env, Clock& clock);

}  // namespace platform
