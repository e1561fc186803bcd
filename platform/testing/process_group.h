// Whether a process group still has a living member, for tests that end one: a killed
// process may stay a zombie for a while until whoever inherited it reaps it, and a zombie
// runs nothing.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace platform::testing {

inline bool GroupHasLivingProcess(pid_t group) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  bool living = false;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // pid (comm) state ppid pgrp ...; the name may hold blanks and parentheses.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    pid_t pgrp = 0;
    fields >> state >> parent >> pgrp;
    if (pgrp == group && state != 'Z' && state != 'X') living = true;
  }
  ::closedir(proc);
  return living;
}

// Looks a few times over about two seconds, as SIGKILL takes a moment to land.
inline bool GroupGoneSoon(pid_t group) {
  for (int look = 0; look < 40; ++look) {
    if (!GroupHasLivingProcess(group)) return true;
    ::usleep(50'000);
  }
  return false;
}

}  // namespace platform::testing
