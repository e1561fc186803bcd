// What a child process writes to a pipe, read until it closes its end or stays quiet: the
// end-to-end tests that run a program and look at what it printed.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace platform::testing {

// Reads `fd` until end of file, an error, or `quietMs` without a byte.
inline std::string ReadUntilClosed(int fd, int quietMs = 10000) {
  std::string output;
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, quietMs) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  return output;
}

}  // namespace platform::testing
