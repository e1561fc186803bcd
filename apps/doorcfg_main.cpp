// doorcfg: the utility that writes each node's configuration file. Without arguments it builds
// the machine from the real platform services (the clock, the environment, the file system
// and the terminal it was started from as the console; no serial port, speaker or shell is
// used) and runs the full-screen form; with the five values on the command line it writes the
// file at once, without taking the screen.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "doorcfg/doorcfg.h"
#include "doorcfg/doorcfg_args.h"
#include "platform/console/console.h"
#include "platform/console/system_shell.h"
#include "platform/files/file_system.h"
#include "platform/machine.h"
#include "platform/serial/stream_port.h"
#include "platform/system/clock.h"
#include "platform/system/console_speaker.h"
#include "platform/system/environment.h"
#include "platform/system/errors.h"
#include "platform/system/log.h"
#include "platform/system/signals.h"

namespace {

void SayCouldNotCreate() {
  std::fprintf(stderr, "\n%.*s\n", static_cast<int>(doorcfg::kCouldNotCreate.size()),
               doorcfg::kCouldNotCreate.data());
}

int RunFullScreen(platform::Environment& env) {
  platform::SystemClock clock;
  platform::FileSystem files(env);
  std::unique_ptr<platform::Console> console = platform::OpenControllingTerminal(env, clock);
  if (!console) {
    std::fputs("doorcfg: no terminal to run on; see doorcfg --help for the script form\n", stderr);
    return 1;
  }
  platform::InstallStopSignalHandlers();
  platform::SignalHangup hangup;
  platform::StreamPort port(env, clock, hangup, -1, -1);
  platform::SilentSpeaker speaker;
  platform::SystemShell shell(env);
  platform::SilentLog log;
  platform::SystemMemory memory;
  platform::Machine machine{clock, env, files, *console, port, speaker, shell, hangup, log, memory};
  const int code = doorcfg::RunDoorcfg(machine);
  console.reset();  // the terminal's own mode and screen back before anything is said
  if (code != 0) SayCouldNotCreate();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const doorcfg::DoorcfgCommand command = doorcfg::ParseDoorcfgCommand(args);
  platform::ProcessEnvironment env;
  switch (command.mode) {
    case doorcfg::DoorcfgCommand::Mode::kInteractive:
      return RunFullScreen(env);
    case doorcfg::DoorcfgCommand::Mode::kHelp:
      std::fwrite(doorcfg::DoorcfgUsage().data(), 1, doorcfg::DoorcfgUsage().size(), stdout);
      return 0;
    case doorcfg::DoorcfgCommand::Mode::kVersion:
      std::fputs("doorcfg (Noosecraft) " NOOSE_VERSION "\n", stdout);
      return 0;
    case doorcfg::DoorcfgCommand::Mode::kBad:
      std::fprintf(stderr, "doorcfg: %s\n%.*s", command.error.c_str(),
                   static_cast<int>(doorcfg::DoorcfgUsage().size()),
                   doorcfg::DoorcfgUsage().data());
      return 1;
    case doorcfg::DoorcfgCommand::Mode::kWrite:
      try {
        doorcfg::WriteNodeFile(platform::FileSystem(env), command.fields);
      } catch (const platform::DosError& error) {
        std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(doorcfg::kCouldNotCreate.size()),
                     doorcfg::kCouldNotCreate.data(), error.what());
        return 1;
      }
      return 0;
  }
  return 1;
}
