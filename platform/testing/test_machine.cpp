// A whole machine of doubles.
#include "platform/testing/test_machine.h"

#include <fcntl.h>
#include <poll.h>

namespace platform::testing {

// Plays the caller on fds[1]: reading polls with a zero timeout so it returns once nothing is
// waiting, and typing repeats after short writes. After HangUp the descriptor is -1, so both stop
// at once.
std::string CallerLine::Received() {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    pollfd p{fds[1], POLLIN, 0};
    if (fds[1] < 0 || ::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    const ssize_t n = ::read(fds[1], buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

void CallerLine::Type(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fds[1], bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace platform::testing
