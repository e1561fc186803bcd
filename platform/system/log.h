// The sysop's log: one line for each event a sysop looks for after a call went wrong (an
// error that reached the error trap, a drop file or configuration file refused or found
// defective, a carrier loss) and for each end of a call, kept where a Linux sysop reads every
// other daemon's log. PORTIX.ERR, the door's own error log that BBS tools read, is apart
// from it and unchanged by it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/system/environment.h"
#include "platform/system/unique_fd.h"

namespace platform {

// The syslog severities the door uses.
enum class LogLevel { kError, kWarning, kNotice, kInfo };

class Log {
 public:
  virtual ~Log() = default;
  // One event; the line becomes one log line whatever bytes it holds.
  virtual void Write(LogLevel level, std::string_view line) = 0;
};

// syslog(3), facility user, with the program's name as the ident and its process id. With
// HANGDOOR_SYSLOG_SOCKET set (a debugging aid) the lines go, in the same form, to the Unix
// datagram socket at that path instead of the system's. Without a log socket the lines are
// dropped and the door goes on as before; a write never waits for the log's reader.
class SystemLog final : public Log {
 public:
  SystemLog(const Environment& env, std::string ident);
  ~SystemLog() override;
  SystemLog(const SystemLog&) = delete;
  SystemLog& operator=(const SystemLog&) = delete;
  void Write(LogLevel level, std::string_view line) override;

 private:
  std::string ident_;
  std::string socketPath_;  // empty: the system's syslog
  UniqueFd fd_;
  bool opened_ = false;
};

// Passes every line on to `inner`; an error line (the error trap's, a refused start) also goes
// to `fd` as "ident: line" whenever `wanted()` says so at that moment: a sysop who started the
// door by hand on a terminal reads why it ended there. One write, given up when the terminal
// takes nothing for a second.
class ErrorEchoLog final : public Log {
 public:
  ErrorEchoLog(Log& inner, std::string ident, std::function<bool()> wanted, int fd = 2)
      : inner_(inner), ident_(std::move(ident)), wanted_(std::move(wanted)), fd_(fd) {}
  void Write(LogLevel level, std::string_view line) override;

 private:
  Log& inner_;
  std::string ident_;
  std::function<bool()> wanted_;
  int fd_;
};

// A log that keeps nothing, for programs that have nothing to report (doorcfg).
class SilentLog final : public Log {
 public:
  void Write(LogLevel, std::string_view) override {}
};

// The line as it goes to the log: control characters, DEL and bytes above 127 (code page
// 437 text of a drop file) written as \xNN, so one event is always one printable line. DOS
// paths keep their backslashes as the sysop wrote them.
std::string LogSafeText(std::string_view line);

// The syslog priority of a level with facility user: <PRI> of RFC 3164.
int SyslogPriority(LogLevel level);

}  // namespace platform
