#pragma once

// What several benchmarks share: a clock for the measured work and numbers as table texts.

#include <time.h>

#include <cstdio>
#include <string>

namespace kelvora::bench {

// The thread's own CPU time: the machine is shared, and wall time would count the waits.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Every digit a double needs to read back as itself.
inline std::string Text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace kelvora::bench
