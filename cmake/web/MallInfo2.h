// The browser's allocator reports its use only through the older mallinfo.
#pragma once

#include <malloc.h>
#include <stddef.h>

struct mallinfo2 {
  size_t arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
};

inline struct mallinfo2 mallinfo2() {
  const struct mallinfo m = mallinfo();
  auto z = [](int v) { return v > 0 ? static_cast<size_t>(v) : size_t{0}; };
  return {z(m.arena),  z(m.ordblks),  z(m.smblks),   z(m.hblks),    z(m.hblkhd),
          z(m.usmblks), z(m.fsmblks), z(m.uordblks), z(m.fordblks), z(m.keepcost)};
}
