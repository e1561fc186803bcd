// The sysop's DOS shell: COMSPEC, else SHELL, else /bin/sh, run by fork/exec on the local
// console and waited for.
#pragma once

#include <functional>

namespace platform {

class Console;

// Asked a few times a second, and at once when a stop signal arrives, while the sysop is in
// the shell: true when the call must end now (the caller hung up, the BBS stops the node).
using ShellMustEnd = std::function<bool()>;

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the command interpreter interactively with the terminal handed over; returns when
  // the sysop leaves it, or as soon as `mustEnd` says so, the interpreter ended first.
  virtual void Run(Console& console, const ShellMustEnd& mustEnd = {}) = 0;
};

}  // namespace platform
