/*
 * Samples the heap and resident-set figures of the running process and formats them, with counts
 * of scene changes, as a JSON report. The source of the heap figure is fixed at compile time: the
 * sanitizer's allocator in an AddressSanitizer build, glibc otherwise. HeapCounterName puts that
 * choice into the report, since the two count differently. SampleMemory keeps no state between
 * calls, while SceneLoads adds up until the report is made.
 */
#include "app/MemoryProbe.h"

#include <fstream>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while clang answers through __has_feature. With neither, the
// macro stays undefined, which #if takes as 0.
#define TOWER_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOWER_HEAP_FROM_ASAN 1
#endif
#endif

#if TOWER_HEAP_FROM_ASAN
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// g++ ships the sanitizer runtime without this header; the call is part of its public interface.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#else
#include <malloc.h>
#endif

namespace app {
namespace {

// A "Vm...:   1234 kB" line of /proc/self/status, in bytes; 0 when absent.
std::uint64_t StatusBytes(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The match must be at the start of the line and include the colon, so a longer key with the
    // same beginning is not taken.
    if (line.rfind(key + ":", 0) != 0) continue;
    std::istringstream fields(line.substr(key.size() + 1));
    std::uint64_t kb = 0;
    if (fields >> kb) return kb * 1024;
  }
  return 0;
}

std::string SampleJson(const MemorySample& s) {
  return "{\"heapBytes\":" + std::to_string(s.heapBytes) + ",\"rssBytes\":" + std::to_string(s.rssBytes) +
         ",\"peakRssBytes\":" + std::to_string(s.peakRssBytes) + "}";
}

}  // namespace

const char* HeapCounterName() {
#if TOWER_HEAP_FROM_ASAN
  return "asan";
#else
  return "glibc";
#endif
}

MemorySample SampleMemory() {
  MemorySample s;
#if TOWER_HEAP_FROM_ASAN
  s.heapBytes = __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  // Large blocks are mapped on their own and not counted in uordblks.
  s.heapBytes = info.uordblks + info.hblkhd;
#endif
  std::ifstream status("/proc/self/status");
  // Read whole and once, so that both figures below come from the same text. If the file cannot be
  // opened, the text is empty and both are 0.
  const std::string text((std::istreambuf_iterator<char>(status)), std::istreambuf_iterator<char>());
  s.rssBytes = StatusBytes(text, "VmRSS");
  s.peakRssBytes = StatusBytes(text, "VmHWM");
  return s;
}

void SceneLoads::Count(const std::string& from, const std::string& to) {
  // An empty origin means no scene was left, so it is tested before the names are compared.
  if (from.empty())
    ++first;
  else if (from == "Menue" && to == "Game")
    ++start;
  else if (from == "Game" && to == "Game")
    ++playAgain;
  else if (from == "Game" && to == "Menue")
    ++toLobby;
  else
    ++other;
}

std::string MemoryReportJson(int steadyRound, const MemorySample* afterSteadyRound, int rounds,
                             const MemorySample& atEnd, const SceneLoads& loads) {
  std::string out = "{\n\"heapCounter\":\"";
  out += HeapCounterName();
  out += "\",\n\"steadyRound\":" + std::to_string(steadyRound);
  // A null pointer, for a run without that sample, becomes a JSON null instead of zeros that would
  // look measured.
  out += ",\n\"afterSteadyRound\":" + (afterSteadyRound ? SampleJson(*afterSteadyRound) : std::string("null"));
  out += ",\n\"rounds\":" + std::to_string(rounds);
  out += ",\n\"atEnd\":" + SampleJson(atEnd);
  out += ",\n\"sceneLoads\":{\"first\":" + std::to_string(loads.first) + ",\"start\":" + std::to_string(loads.start) +
         ",\"playAgain\":" + std::to_string(loads.playAgain) + ",\"toLobby\":" + std::to_string(loads.toLobby) +
         ",\"other\":" + std::to_string(loads.other) + "}\n}\n";
  return out;
}

}  // namespace app
