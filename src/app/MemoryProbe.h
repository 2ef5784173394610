// Memory figures of the running program for soak runs: the heap in use as the
// allocator counts it, and the resident set as the kernel sees it.
#pragma once

#include <cstdint>
#include <string>

namespace app {

struct MemorySample {
  std::uint64_t heapBytes = 0;     // handed out by malloc/new and not yet freed
  std::uint64_t rssBytes = 0;      // resident set now (VmRSS)
  std::uint64_t peakRssBytes = 0;  // highest resident set so far (VmHWM)
};

MemorySample SampleMemory();
// "asan" when the sanitizer's allocator is counted, "glibc" otherwise.
const char* HeapCounterName();

// Scene changes by where they lead, counted just before the frame that does them.
struct SceneLoads {
  int first = 0;      // into the first scene
  int start = 0;      // lobby to round
  int playAgain = 0;  // round to a fresh round
  int toLobby = 0;    // round to lobby
  int other = 0;
  void Count(const std::string& from, const std::string& to);
};

// The --memory-report file: the sample after the steady-state round, the one
// at the end, and the scene changes in between.
std::string MemoryReportJson(int steadyRound, const MemorySample* afterSteadyRound, int rounds,
                             const MemorySample& atEnd, const SceneLoads& loads);

}  // namespace app
