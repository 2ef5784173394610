#include "persistence/AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace {
bool watching = false;
std::size_t largest = 0;
}  // namespace

AllocationProbe::AllocationProbe() {
  largest = 0;
  watching = true;
}
AllocationProbe::~AllocationProbe() { watching = false; }
std::size_t AllocationProbe::Largest() const { return largest; }

// Every plain new of the test program goes through here; aligned and nothrow
// forms keep the library's versions, which the reader does not use.
void* operator new(std::size_t size) {
  if (watching && size > largest) largest = size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
