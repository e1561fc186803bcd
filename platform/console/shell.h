// The sysop's DOS shell: COMSPEC, else SHELL, else /bin/sh, run by fork/exec on the local
// console and waited for.
#pragma once

namespace platform {

class Console;

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the command interpreter interactively with the terminal handed over; returns when
  // the sysop leaves it.
  virtual void Run(Console& console) = 0;
};

}  // namespace platform
