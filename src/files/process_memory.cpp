#include "files/process_memory.h"

// Included first: it tells which C library this is.
#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel {

void PrepareMemoryForShortRun() {
#if defined(__linux__) && defined(__GLIBC__)
  constexpr std::size_t Region = std::size_t(16) << 20;
  constexpr std::uintptr_t LargePage = std::uintptr_t(2) << 20;
  // Pictures come from the heap and stay there when freed, to be used again...
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  // ...which grows by a whole region at once, and the region takes large pages.
  mallopt(M_TOP_PAD, int(Region));
  // A block of the region's size makes the heap grow now; none of it is touched yet.
  void* Block = std::malloc(Region);
  if (!Block)
    return;
  const std::uintptr_t Start =
      (reinterpret_cast<std::uintptr_t>(Block) + LargePage - 1) & ~(LargePage - 1);
  const std::uintptr_t End = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (End > Start)
    madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);
  std::free(Block);
#endif
}

} // namespace quorvel
