// Golden screens of the game's tests: the two callers the screens are pinned for, the golden
// files in game/testdata/golden (NOOSE_GOLDEN_DIR, set by the build), the check of both
// screens of a call against one of them, and a script of the caller's entries that captures
// the screens while the door waits at a prompt.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_test_call.h"
#include "platform/testing/golden_screen.h"

namespace game::testing {

struct CallerKind {
  std::string_view name;  // the golden files' suffix
  std::int16_t ansiFlag;
  std::int16_t colourFlag;
};

// An ANSI colour caller, and a plain caller whose terminal knows neither.
inline constexpr CallerKind kCallerKinds[] = {{"ansi", -1, -1}, {"plain", 0, 0}};

// The caller's kind, and an hour allowed from the door's start, so the time accounting of a
// cleared screen leaves the caller the time to play.
inline void SetCallerKind(GameCall& play, const CallerKind& kind) {
  play.call.caller.ansiFlag = kind.ansiFlag;
  play.call.caller.colourFlag = kind.colourFlag;
  const platform::LocalTime now = play.machine.clock.Now();
  play.call.door.doorStartMinute = static_cast<std::int16_t>(now.hour * 60 + now.minute);
  play.call.caller.minutesAllowed = 60;
}

inline std::filesystem::path GoldenPath(std::string_view screen, const CallerKind& kind) {
  return std::filesystem::path(NOOSE_GOLDEN_DIR) /
         (std::string(screen) + "_" + std::string(kind.name) + ".txt");
}

// The sysop's console and the caller's terminal fed with everything the caller received
// since the call began, against the golden file.
inline void ExpectGoldenScreens(GameCall& play, const std::filesystem::path& file) {
  // Output the line has not taken yet goes out as the caller reads: at the door's next look
  // at the line, which this stands in for.
  for (int looks = 0; play.machine.port.OutputHeld() && looks < 10'000; ++looks) {
    play.Sent();
    play.machine.port.CarrierLost();
  }
  platform::testing::CallerTerminal terminal;
  terminal.Feed(play.Sent());
  const platform::testing::NamedScreen screens[] = {{"local", play.machine.console.Screen()},
                                                    {"caller", terminal.Screen()}};
  const platform::testing::GoldenResult result =
      platform::testing::CompareGoldenScreens(file, screens);
  EXPECT_TRUE(result.matched) << result.report;
}

// One prompt of a script: the golden file of the screens at that prompt (empty for none),
// then the caller's keys.
struct ScriptStep {
  std::string golden;
  std::string keys;
};

// Answers the door's prompts from a script. The door also waits in its pauses (watching no
// descriptor) and while output it sent is still held, so a wait counts as a prompt only when
// it watches the line, no output is held and nothing typed is unread: every step's keys are
// followed by a byte above 127, which every entry of the door ignores, so the line holds
// unread bytes through the waits between an entry and its next prompt. The caller's side of
// the line is read at every wait.
class PromptScript {
 public:
  PromptScript(GameCall& play, std::vector<ScriptStep> steps)
      : play_(play), steps_(std::move(steps)) {
    play_.machine.clock.onWait = [this] { AtWait(); };
  }
  ~PromptScript() { play_.machine.clock.onWait = nullptr; }
  PromptScript(const PromptScript&) = delete;
  PromptScript& operator=(const PromptScript&) = delete;

  // The steps not reached.
  std::size_t StepsLeft() const { return steps_.size() - next_; }

 private:
  static constexpr char kIgnoredKey = '\xFF';

  void AtWait() {
    play_.Sent();  // keeps the caller's side of the line drained
    if (play_.machine.clock.WaitingOn() == 0 || play_.machine.port.OutputHeld()) return;
    if (play_.machine.port.BytesWaiting() > 0 || next_ == steps_.size()) return;
    const ScriptStep& step = steps_[next_++];
    if (!step.golden.empty()) ExpectGoldenScreens(play_, step.golden);
    play_.Type(step.keys + kIgnoredKey);
  }

  GameCall& play_;
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
};

}  // namespace game::testing
