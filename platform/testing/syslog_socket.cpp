// The test's syslog socket.
#include "platform/testing/syslog_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace platform::testing {

// Binds a datagram socket at the path, after unlinking any old entry there since bind fails on an
// existing name, and later drains it by polling. A failed bind leaves fd_ at -1, which Messages
// answers with an empty list.
SyslogSocket::SyslogSocket(std::string path) : path_(std::move(path)) {
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  ::unlink(path_.c_str());
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

SyslogSocket::~SyslogSocket() {
  if (fd_ >= 0) ::close(fd_);
  ::unlink(path_.c_str());
}

std::vector<std::string> SyslogSocket::Messages(int quietMs) {
  std::vector<std::string> messages;
  if (fd_ < 0) return messages;
  pollfd ready{fd_, POLLIN, 0};
  while (::poll(&ready, 1, quietMs) > 0) {
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // Zero is not an end here: an empty datagram is kept as an empty message.
    if (n < 0) break;
    messages.emplace_back(buffer, static_cast<std::size_t>(n));
  }
  return messages;
}

}  // namespace platform::testing
