// A script of what the sysop and the caller do during a call, played at the moments the door
// sleeps for input: each step waits until its seconds have passed since the step before, then
// presses one key on the sysop's keyboard and/or sends the caller's bytes. A step that falls
// due while the door sleeps happens at its moment: the clock is moved on to it, and the key or
// the bytes wake the door as they would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "doorkit/door_test_call.h"
#include "platform/testing/fakes.h"

namespace doorkit::testing {

struct ScriptStep {
  int afterSeconds = 0;
  std::string localKey;  // one key of the sysop's keyboard, "" for none
  std::string callerBytes;
  std::function<void()> action;  // run before the key and the bytes, when set
};

inline std::string Key(int scan) {
  return platform::testing::ScriptedConsole::Extended(scan);
}

// The PC scan codes of the sysop's keys.
inline constexpr int kUp = 0x48, kDown = 0x50, kLeft = 0x4B, kRight = 0x4D, kHome = 0x47,
                     kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43,
                     kF10 = 0x44, kAltX = 0x2D, kAltN = 0x31;

class Script {
 public:
  explicit Script(DoorCall& door) : door_(door), last_(door.machine.clock.MonotonicMs()) {
    door_.machine.clock.onWait = [this] { Tick(); };
  }
  ~Script() { door_.machine.clock.onWait = nullptr; }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  Script& Local(const std::string& key, int afterSeconds = 0) {
    steps_.push_back({afterSeconds, key, "", nullptr});
    return *this;
  }
  Script& Caller(const std::string& bytes, int afterSeconds = 0) {
    steps_.push_back({afterSeconds, "", bytes, nullptr});
    return *this;
  }
  // Runs `action` at the step's moment (to look at the screens while the door waits).
  Script& Do(std::function<void()> action, int afterSeconds = 0) {
    steps_.push_back({afterSeconds, "", "", std::move(action)});
    return *this;
  }
  std::size_t StepsLeft() const { return steps_.size(); }

 private:
  void Tick() {
    if (steps_.empty() || door_.machine.console.KeysLeft()) return;
    platform::testing::ManualClock& clock = door_.machine.clock;
    std::int64_t now = clock.MonotonicMs();
    const ScriptStep step = steps_.front();
    const std::int64_t due = last_ + std::int64_t{step.afterSeconds} * 1000;
    if (now < due) {
      if (now + clock.WaitTimeoutMs() < due) return;
      clock.AdvanceMs(due - now);
      now = due;
    }
    steps_.pop_front();
    if (step.action) step.action();
    if (!step.localKey.empty()) door_.machine.console.PushKey(step.localKey);
    if (!step.callerBytes.empty()) door_.line.Type(step.callerBytes);
    last_ = now;
  }

  DoorCall& door_;
  std::int64_t last_;
  std::deque<ScriptStep> steps_;
};

}  // namespace doorkit::testing
