// syslog for the door: the C library's syslog(3), or a datagram socket of the tests' choosing
// written in the same form ("<PRI>Mmm dd hh:mm:ss ident[pid]: text").
#include "platform/system/log.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace platform {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int SyslogSeverity(LogLevel level) {
  switch (level) {
    case LogLevel::kError:
      return LOG_ERR;
    case LogLevel::kWarning:
      return LOG_WARNING;
    case LogLevel::kNotice:
      return LOG_NOTICE;
    case LogLevel::kInfo:
      return LOG_INFO;
  }
  return LOG_INFO;
}

}  // namespace

std::string LogSafeText(std::string_view line) {
  std::string safe;
  safe.reserve(line.size());
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) {
      safe += "\\x";
      safe += kHexDigits[byte >> 4];
      safe += kHexDigits[byte & 0x0F];
    } else {
      safe += c;
    }
  }
  return safe;
}

int SyslogPriority(LogLevel level) {
  return LOG_USER | SyslogSeverity(level);
}

SystemLog::SystemLog(const Environment& env, std::string ident)
    : ident_(std::move(ident)), socketPath_(env.GetOr("HANGDOOR_SYSLOG_SOCKET")) {}

SystemLog::~SystemLog() {
  if (opened_ && socketPath_.empty()) ::closelog();
}

void SystemLog::Write(LogLevel level, std::string_view line) {
  const std::string text = LogSafeText(line);
  if (socketPath_.empty()) {
    if (!opened_) {
      // No LOG_CONS: without a syslog daemon the line is dropped, never put on a console.
      ::openlog(ident_.c_str(), LOG_PID, LOG_USER);
      opened_ = true;
    }
    ::syslog(SyslogSeverity(level), "%s", text.c_str());
    return;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath_.size() >= sizeof address.sun_path) return;
  std::memcpy(address.sun_path, socketPath_.data(), socketPath_.size());
  if (!opened_) {
    fd_.Reset(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    opened_ = true;
  }
  if (!fd_.Valid()) return;
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  ::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);
  char head[96];
  std::snprintf(head, sizeof head, "<%d>%s %s[%d]: ", SyslogPriority(level), stamp, ident_.c_str(),
                static_cast<int>(::getpid()));
  const std::string message = head + text;
  // Never waits: a log whose reader is behind loses the line, not the caller's time.
  (void)::sendto(fd_.Get(), message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

void ErrorEchoLog::Write(LogLevel level, std::string_view line) {
  inner_.Write(level, line);
  if (level != LogLevel::kError || !wanted_ || !wanted_()) return;
  const std::string text = ident_ + ": " + LogSafeText(line) + "\n";
  pollfd room{fd_, POLLOUT, 0};
  if (::poll(&room, 1, 1000) <= 0 || !(room.revents & POLLOUT)) return;
  const ssize_t written = ::write(fd_, text.data(), text.size());
  (void)written;
}

}  // namespace platform
