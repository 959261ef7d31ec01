#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {
constexpr int kHighest = 31;

// On Linux the nice value belongs to each thread, named by its thread id.
id_t threadId() { return static_cast<id_t>(::syscall(SYS_gettid)); }

int niceFor(int priority) {
  priority = std::clamp(priority, 0, kHighest);
  return 19 - (priority * 39 + kHighest / 2) / kHighest;
}
}  // namespace

bool setCurrentThreadPriority(int priority) {
  return ::setpriority(PRIO_PROCESS, threadId(), niceFor(priority)) == 0;
}

int currentThreadPriority() {
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, threadId());
  if (errno != 0) return 0;
  // The nearest priority whose niceness is this one.
  int best = 0;
  for (int p = 0; p <= kHighest; ++p)
    if (std::abs(niceFor(p) - nice) < std::abs(niceFor(best) - nice)) best = p;
  return best;
}
