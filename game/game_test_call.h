// A call for the game's tests: a remote ANSI colour caller on a socketpair, mirrored on the
// local console, with a settable clock, running in a scratch working directory of its own so
// the category, word and score files of one test never meet another's.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "doorkit/call.h"
#include "game/game.h"
#include "platform/testing/scratch_directory.h"
#include "platform/testing/test_machine.h"

namespace game::testing {

using platform::testing::ScratchDirectory;

struct GameCall {
  GameCall() {
    std::int16_t status = 0;
    machine.port.Open(1, status, 0, 0, 0, 0, true);
    call.door.localMode = 0;
    call.door.minutesLeft = 60;
    call.caller.ansiFlag = -1;
    call.caller.colourFlag = -1;
    call.caller.localDisplay = -1;
    game.successTune = "MBT160O3L8CDEDCDL4ECC";
    game.failTune = "MBO2L8EFO0L6A";
  }

  // The caller's keys, queued on the line before the door reads them; "\r" is ENTER.
  void Type(std::string_view keys) { line.Type(keys); }
  // Everything sent to the caller so far.
  const std::string& Sent() {
    sent += line.Received();
    return sent;
  }
  // The local screen: 80 characters of a row.
  std::string Row(int row) { return machine.console.Screen().RowText(row); }
  // `count` characters of a row from `column`.
  std::string Text(int row, int column, int count) {
    return Row(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count));
  }
  platform::Cell At(int row, int column) { return machine.console.Screen().At(row, column); }
  void WriteFile(std::string_view name, std::string_view bytes) {
    machine.files.WriteAll(name, bytes);
  }
  bool FileExists(std::string_view name) { return std::filesystem::exists(dir.Path() / name); }

  ScratchDirectory dir;
  platform::testing::CallerLine line;
  platform::testing::TestMachine machine{line.door()};
  doorkit::Call call{machine.machine};
  Game game{call};
  std::string sent;
};

}  // namespace game::testing
