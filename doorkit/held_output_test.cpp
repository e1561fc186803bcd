// The door holds its output until it waits, then sends it whole: what is on the caller's line
// at the moment the door sleeps, on a socketpair caller read without the harness's help.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <functional>
#include <string>
#include <vector>

#include "doorkit/door_test_call.h"
#include "doorkit/drop_file_io.h"
#include "doorkit/end_call.h"
#include "doorkit/input.h"
#include "doorkit/port.h"
#include "doorkit/sysop_keys.h"
#include "doorkit/sysop_test_script.h"
#include "doorkit/timing.h"
#include "screen/show_text.h"

namespace doorkit {
namespace {

using testing::DoorCall;

// A screen of many pieces, as the game draws one.
void ShowScreen(Call& call, const std::string& mark) {
  screen::ClearScreen(call.display, screen::kBlack);
  for (int row = 2; row <= 12; ++row) {
    screen::ShowText(call.display, "row " + std::to_string(row), screen::kPlain.At(row, 5));
    screen::ShowText(call.display, " and more", screen::Text(screen::kYellow).Line());
  }
  screen::ShowText(call.display, mark, screen::kAlert.Line());
}

// Every record the caller's end holds now, each as the door sent it.
std::vector<std::string> Records(int fd) {
  std::vector<std::string> records;
  std::string buffer(1 << 17, '\0');
  for (;;) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n <= 0) return records;
    records.emplace_back(buffer.data(), static_cast<std::size_t>(n));
  }
}

// A door whose caller's end keeps each send as a record, started with ANSI on and what it sent
// at start-up taken away.
void StartOnRecords(DoorCall& door) {
  door.StartUp();
  door.call.caller.ansiFlag = -1;
  door.port.SendHeldOutput();
  Records(door.line.caller());
}

// Keeps the records on the line when the door first sleeps; every sleep types ENTER.
struct FirstWait {
  std::vector<std::string> records;
  bool waited = false;
  void Watch(DoorCall& door) {
    door.machine.clock.onWait = [this, &door] {
      if (!waited) records = Records(door.line.caller());
      waited = true;
      door.line.Type("\r");
    };
  }
};

TEST(OutputOnTheLine, EverythingShownIsOnTheLineWhenTheDoorWaitsOrEnds) {
  struct Case {
    const char* name;
    std::function<void(DoorCall&)> wait;
    const char* alsoAtEnd;  // nullptr: the call goes on
  };
  const Case cases[] = {
      {"a line read", [](DoorCall& d) { InputLine(d.call, LineInput{}); }, nullptr},
      {"press ENTER", [](DoorCall& d) { PressEnter(d.call); }, nullptr},
      {"a pause", [](DoorCall& d) { Pause(d.call, 1); }, nullptr},
      {"a wait for another node's lock", [](DoorCall& d) { CarrierWatchingWait(d.call)(200); },
       nullptr},
      {"a wait for the sysop's key", [](DoorCall& d) { WaitForLocalKey(d.call, 1); }, nullptr},
      {"the sysop's shell",
       [](DoorCall& d) {
         // The door sleeps in the shell: the caller looks at the line meanwhile.
         d.machine.shell.onRun = [&d] { d.machine.clock.onWait(); };
         HandleSysopKey(d.call, KeyCode(testing::Key(testing::kF5)));
       },
       nullptr},
      {"the end of the call", [](DoorCall& d) { EndCall(d.call, "Y"); }, "Thank you for using"},
      {"the error trap", [](DoorCall& d) { ReportError(d.call, 5, 0, "a test"); }, ""},
      {"the time limit",
       [](DoorCall& d) {
         d.call.door.minutesLeft = 1;
         InputLine(d.call, LineInput{});
       },
       "your time has expired"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorCall door;
    door.StartUp();
    door.call.caller.ansiFlag = -1;
    door.Received();
    const std::string mark = std::string("shown before ") + c.name;
    std::string atFirstWait;
    bool waited = false;
    door.machine.clock.onWait = [&] {
      if (!waited) atFirstWait = door.line.Received();
      waited = true;
      door.line.Type("\r");
    };
    ShowScreen(door.call, mark);
    if (c.alsoAtEnd) {
      EXPECT_EQ(door.RunToEnd([&] { c.wait(door); }), 0);
      const std::string atEnd = atFirstWait + door.line.Received();
      EXPECT_NE(atEnd.find(mark), std::string::npos) << "once the call has ended";
      EXPECT_NE(atEnd.find(c.alsoAtEnd), std::string::npos);
    } else {
      c.wait(door);
    }
    if (waited) {
      EXPECT_NE(atFirstWait.find(mark), std::string::npos) << "when the door first slept";
      EXPECT_NE(atFirstWait.find("row 12"), std::string::npos);
    }
    EXPECT_TRUE(waited || c.alsoAtEnd) << "the door never slept";
  }
}

TEST(OutputOnTheLine, AScreenGoesOutInOneWrite) {
  DoorCall door(testing::DoorSysLines(), SOCK_SEQPACKET);
  StartOnRecords(door);
  FirstWait first;
  first.Watch(door);
  ShowScreen(door.call, "the prompt");
  PressEnter(door.call);
  ASSERT_TRUE(first.waited);
  ASSERT_EQ(first.records.size(), 1u) << "a send for each piece of the screen";
  EXPECT_NE(first.records[0].find("row 2"), std::string::npos);
  EXPECT_NE(first.records[0].find("Press ("), std::string::npos);
}

// Keys that came together are taken before the output goes: the echo of the first and the
// screens the rest bring leave in one write when the door waits. Output the line has refused
// still keeps the caller's keys waiting.
TEST(OutputOnTheLine, KeysTypedTogetherGetOneWriteAndKeysWaitBehindRefusedOutput) {
  {
    SCOPED_TRACE("a line typed at once, then a screen");
    DoorCall door(testing::DoorSysLines(), SOCK_SEQPACKET);
    StartOnRecords(door);
    FirstWait first;
    first.Watch(door);
    door.line.Type("ab\r");
    EXPECT_EQ(InputLine(door.call, LineInput{}), "ab");
    EXPECT_FALSE(first.waited) << "the door slept with the keys already there";
    ShowScreen(door.call, "the next prompt");
    PressEnter(door.call);
    ASSERT_TRUE(first.waited);
    ASSERT_EQ(first.records.size(), 1u) << "the echo went out in writes of its own";
    // Before the screen's clear: the prompt, the echo of both keys and the new line.
    const std::string line = first.records[0].substr(0, first.records[0].find("\x1B[2J"));
    EXPECT_NE(line.find('a'), std::string::npos);
    EXPECT_NE(line.find('b'), std::string::npos);
    EXPECT_NE(first.records[0].find("the next prompt"), std::string::npos);
    EXPECT_NE(first.records[0].find("Press ("), std::string::npos);
  }
  {
    SCOPED_TRACE("keys typed behind output held by XOFF");
    DoorCall door;
    door.StartUp();
    door.call.caller.ansiFlag = -1;
    door.Received();
    door.line.Type("\x13");
    door.port.BytesWaiting();  // the door's look at the line sees the XOFF
    ShowScreen(door.call, "held");
    door.line.Type("xy\r");
    std::vector<int> untaken;
    door.machine.clock.onWait = [&] {
      untaken.push_back(door.port.BytesTaken());
      if (untaken.size() == 2) door.line.Type("\x11");
    };
    EXPECT_EQ(InputLine(door.call, LineInput{}), "xy");
    ASSERT_GE(untaken.size(), 2u);
    EXPECT_EQ(untaken[0], 3) << "keys taken while the caller held the output";
    EXPECT_EQ(untaken[1], 3);
    const std::string sent = door.Received();
    const std::size_t screen = sent.find("held");
    ASSERT_NE(screen, std::string::npos);
    EXPECT_NE(sent.find('x', screen), std::string::npos) << "no echo after the screen";
    EXPECT_NE(sent.find('y', screen), std::string::npos) << "no echo after the screen";
  }
}

// Keys read from the line are taken before the line is read again: an XOFF that came behind
// them (each key its own record here) is read once they are taken, and still holds their echo
// until XON.
TEST(OutputOnTheLine, KeysReadBeforeAnXoffAreTakenAndItStillHoldsTheirEcho) {
  DoorCall door(testing::DoorSysLines(), SOCK_SEQPACKET);
  StartOnRecords(door);
  door.line.Type("ab");
  door.line.Type("\x13");
  std::vector<std::string> atWaits;
  std::vector<int> untaken;
  door.machine.clock.onWait = [&] {
    std::string seen;
    for (const std::string& record : Records(door.line.caller())) seen += record;
    atWaits.push_back(seen);
    untaken.push_back(door.port.BytesTaken());
    if (atWaits.size() == 2) door.line.Type("\x11");
    if (atWaits.size() == 3) door.line.Type("\r");
  };
  EXPECT_EQ(InputLine(door.call, LineInput{}), "ab");
  ASSERT_GE(atWaits.size(), 3u);
  EXPECT_EQ(untaken[0], 0) << "a key read before the XOFF left untaken";
  EXPECT_EQ(atWaits[0] + atWaits[1], "") << "sent while the caller held the output";
  std::string all;
  for (const std::string& seen : atWaits) all += seen;
  all += door.Received();
  const std::size_t a = all.find('a');
  ASSERT_NE(a, std::string::npos) << "the echo once XON came";
  EXPECT_NE(all.find('b', a), std::string::npos) << "the echo once XON came";
}

TEST(OutputOnTheLine, XoffStillHoldsItAndALostCarrierStillEndsTheCall) {
  {
    SCOPED_TRACE("XOFF, then XON at the second wait");
    DoorCall door;
    door.StartUp();
    door.Received();
    door.line.Type("\x13");
    std::vector<std::string> atWaits;
    door.machine.clock.onWait = [&] {
      atWaits.push_back(door.line.Received());
      if (atWaits.size() == 2) door.line.Type("\x11");
      if (atWaits.size() == 3) door.line.Type("\r");
    };
    ShowScreen(door.call, "after the XOFF");
    InputLine(door.call, LineInput{});
    ASSERT_GE(atWaits.size(), 3u);
    EXPECT_EQ(atWaits[0] + atWaits[1], "") << "sent while the caller held the output";
    std::string all;
    for (const std::string& seen : atWaits) all += seen;
    EXPECT_NE(all.find("after the XOFF"), std::string::npos) << "sent once XON came";
  }
  {
    SCOPED_TRACE("the caller hung up");
    DoorCall door;
    door.StartUp();
    door.Received();
    door.line.HangUp();
    ShowScreen(door.call, "to nobody");
    EXPECT_EQ(door.RunToEnd([&] { InputLine(door.call, LineInput{}); }), 0);
    EXPECT_NE(door.Row(10).find("Carrier lost"), std::string::npos);
  }
}

}  // namespace
}  // namespace doorkit
