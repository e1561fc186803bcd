// A remote ANSI colour call for the screen layer's tests: the caller on a socketpair, the
// local display on, the text window rows 1 to 23.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_machine.h"
#include "screen/display.h"

namespace screen::testing {

class RemoteCall : public ::testing::Test {
 protected:
  RemoteCall()
      : machine(line.door()),
        display(machine.port, machine.console, {localMode, localDisplay, ansiFlag, colourFlag}) {
    std::int16_t status = 0;
    machine.port.Open(1, status, 0, 0, 0, 3, true);
    local().SetWindow(1, 23);
  }
  platform::TextScreen& local() { return machine.console.Screen(); }
  // Columns from..to of a row of the local screen.
  std::string Row(int row, int from, int to) {
    return local().RowText(row).substr(static_cast<std::size_t>(from - 1),
                                       static_cast<std::size_t>(to - from + 1));
  }

  // The four switches, as the door kit and the caller record would hold them.
  std::int16_t localMode = 0;
  std::int16_t localDisplay = -1;
  std::int16_t ansiFlag = -1;
  std::int16_t colourFlag = -1;
  platform::testing::CallerLine line;
  platform::testing::TestMachine machine;
  Display display;
};

}  // namespace screen::testing
