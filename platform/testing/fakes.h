// Test doubles for the platform services: a settable clock whose waits advance time, an
// environment from a map, a console with an in-memory screen and scripted keys, and a
// speaker, shell and log that record what they were asked to do. Never linked into a program.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/shell.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/log.h"
#include "platform/system/memory.h"
#include "platform/system/signals.h"
#include "platform/system/speaker.h"
#include "platform/video/text_screen.h"

namespace platform::testing {

// A clock that stands still until told or until someone waits: Wait() returns at once when a
// descriptor is ready and otherwise moves the clock on by the whole timeout.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(LocalTime start = {1993, 1, 2, 14, 5, 9, 0});
  LocalTime Now() override;
  std::int64_t MonotonicMs() override { return elapsedMs_; }
  bool Wait(std::span<const WaitFd> fds, int timeoutMs) override;

  void Set(LocalTime t);
  void AdvanceMs(std::int64_t ms);
  void AdvanceSeconds(int seconds) { AdvanceMs(std::int64_t{seconds} * 1000); }
  int WaitCalls() const { return waitCalls_; }
  // How many descriptors the wait under way watches (none in a Pause); for onWait.
  std::size_t WaitingOn() const { return waitingOn_; }
  // The timeout of the wait under way; for onWait.
  int WaitTimeoutMs() const { return waitTimeoutMs_; }
  // Runs at the start of every Wait: lets a test play the other side of a conversation at
  // the moment the door sleeps.
  std::function<void()> onWait;

 private:
  std::int64_t startMs_;  // start as milliseconds since midnight of its day
  LocalTime start_;
  std::int64_t elapsedMs_ = 0;
  int waitCalls_ = 0;
  std::size_t waitingOn_ = 0;
  int waitTimeoutMs_ = 0;
};

class MapEnvironment final : public Environment {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(std::map<std::string, std::string> vars) : vars_(std::move(vars)) {}
  std::optional<std::string> Get(std::string_view name) const override;
  void Set(const std::string& name, const std::string& value) { vars_[name] = value; }
  void Unset(const std::string& name) { vars_.erase(name); }

 private:
  std::map<std::string, std::string> vars_;
};

// A console with no terminal: the screen is kept in memory and keys come from a script. Like a
// terminal it has a descriptor that is readable while keys wait, so a key pushed while the door
// sleeps wakes it.
class ScriptedConsole final : public Console {
 public:
  ScriptedConsole();
  ~ScriptedConsole() override;
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;
  TextScreen& Screen() override { return screen_; }
  std::string ReadKey() override;
  int PollFd() const override { return keysReady_[0]; }
  void Present() override { ++presents_; }
  bool Monochrome() const override { return monochrome; }
  bool Headless() const override { return headless; }
  void Suspend() override { ++suspends_; }
  void Resume() override { ++resumes_; }

  // Queues keys: "x" for an ordinary key, Extended(0x3B) for F1.
  void PushKey(std::string key);
  static std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
  bool KeysLeft() const { return !keys_.empty(); }
  int Presents() const { return presents_; }
  int Suspends() const { return suspends_; }
  int Resumes() const { return resumes_; }
  bool monochrome = false;  // as a monochrome adapter or NO_COLOR reports
  bool headless = false;    // as a node run with no terminal at its console

 private:
  TextScreen screen_;
  std::deque<std::string> keys_;
  int keysReady_[2] = {-1, -1};  // a pipe holding one byte a waiting key
  int presents_ = 0;
  int suspends_ = 0;
  int resumes_ = 0;
};

class RecordingSpeaker final : public Speaker {
 public:
  void Play(std::vector<Note> notes) override { tunes.push_back(std::move(notes)); }
  std::vector<std::vector<Note>> tunes;
};

class RecordingShell final : public Shell {
 public:
  void Run(Console& console, const ShellMustEnd& mustEnd = {}) override;
  int runs = 0;
  // Whether the door's question "must the call end?" said yes when the sysop left.
  bool endAsked = false;
  // Runs while the terminal is handed over: lets a test spend the sysop's time in the shell.
  std::function<void()> onRun;
};

// The sysop's log as a list of lines.
class RecordingLog final : public Log {
 public:
  struct Entry {
    LogLevel level;
    std::string text;
  };
  void Write(LogLevel level, std::string_view line) override {
    entries.push_back({level, std::string(line)});
  }
  // Every line, each followed by a new line.
  std::string Text() const {
    std::string all;
    for (const Entry& entry : entries) all += entry.text + "\n";
    return all;
  }
  std::vector<Entry> entries;
};

// A hang-up the test raises by hand, as SIGHUP or SIGTERM would.
// Counts the times the door gave freed memory back, and gives nothing back.
class CountingMemory final : public Memory {
 public:
  void GiveBackFreed() override { ++given; }
  int given = 0;
};

class ManualHangup final : public Hangup {
 public:
  bool Signalled() const override { return raised; }
  bool raised = false;
};

}  // namespace platform::testing
