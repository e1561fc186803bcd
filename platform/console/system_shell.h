// The sysop's DOS shell on Linux: the command interpreter named by COMSPEC, else SHELL,
// else /bin/sh, started by fork and exec on the local console's terminal and waited for.
#pragma once

#include <string>

#include "platform/console/shell.h"
#include "platform/system/environment.h"

namespace platform {

// The interpreter's path: COMSPEC, else SHELL, else /bin/sh (an empty value counts as unset).
std::string ShellProgram(const Environment& env);

// Hands the terminal to the interpreter (Console::Suspend), runs it with its path as the only
// argument in a process group of its own, which gets the terminal's foreground, waits for it,
// and takes the terminal back (Console::Resume). Ctrl-C and Ctrl-\ typed in the shell so
// reach only the interpreter's group; the interpreter starts with every signal at its
// default. When `mustEnd` says so, the interpreter's group gets SIGHUP, and SIGKILL when it
// has not ended within kShellGraceMs. An interpreter that cannot be started exits at once with
// 127 and the door carries on. A headless console has no terminal to hand over, so nothing
// runs.
class SystemShell final : public Shell {
 public:
  static constexpr int kShellGraceMs = 2000;
  explicit SystemShell(const Environment& env) : env_(env) {}
  void Run(Console& console, const ShellMustEnd& mustEnd = {}) override;

 private:
  const Environment& env_;
};

}  // namespace platform
