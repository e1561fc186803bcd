// A remote ANSI colour call for the screen layer's tests: the caller on a socketpair, the
// local display on, the text window rows 1 to 23.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/test_machine.h"
#include "screen/call.h"

namespace screen::testing {

class RemoteCall : public ::testing::Test {
 protected:
  RemoteCall() : machine(line.door()), call(machine.machine) {
    std::int16_t status = 0;
    machine.port.Open(1, status, 0, 0, 0, 3, true);
    call.door.localMode = 0;
    call.caller.localDisplay = -1;
    call.caller.ansiFlag = -1;
    call.caller.colourFlag = -1;
    local().SetWindow(1, 23);
  }
  platform::TextScreen& local() { return machine.console.Screen(); }
  // Columns from..to of a row of the local screen.
  std::string Row(int row, int from, int to) {
    return local().RowText(row).substr(static_cast<std::size_t>(from - 1),
                                       static_cast<std::size_t>(to - from + 1));
  }

  platform::testing::CallerLine line;
  platform::testing::TestMachine machine;
  Call call;
};

}  // namespace screen::testing
