// A syslog daemon's socket for a test: a Unix datagram socket bound at a path, to which a
// door pointed by HANGDOOR_SYSLOG_SOCKET sends its log lines.
#pragma once

#include <string>
#include <vector>

namespace platform::testing {

class SyslogSocket {
 public:
  explicit SyslogSocket(std::string path);
  ~SyslogSocket();
  SyslogSocket(const SyslogSocket&) = delete;
  SyslogSocket& operator=(const SyslogSocket&) = delete;

  const std::string& Path() const { return path_; }
  // The messages that arrived: those waiting now, and any that come within `quietMs` of the
  // last one.
  std::vector<std::string> Messages(int quietMs = 100);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace platform::testing
