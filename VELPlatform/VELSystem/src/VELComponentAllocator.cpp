#include "VELComponentAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

// No component comes near this size; a request above it is a corrupted size, refused rather than tried.
constexpr std::size_t kLargestBlock = std::size_t{1} << 30;

// The test seam: how many allocations still succeed before the failures (high half) and how many fail
// (low half), in one word so that concurrent allocations update both together. 0: no failure planned.
std::atomic<std::uint64_t> gPlannedFailures{0};

// Answers true when this allocation is one the seam makes fail.
bool SeamRefuses() {
  std::uint64_t plan = gPlannedFailures.load(std::memory_order_relaxed);
  while (plan != 0) {
    std::uint64_t skip = plan >> 32;
    std::uint64_t count = plan & 0xFFFFFFFFu;
    const bool refuse = skip == 0;
    if (refuse) {
      --count;
    } else {
      --skip;
    }
    const std::uint64_t next = count == 0 ? 0 : (skip << 32) | count;
    if (gPlannedFailures.compare_exchange_weak(plan, next, std::memory_order_relaxed)) return refuse;
  }
  return false;
}

}  // namespace

void* VELComponentAllocate(std::size_t iSize) noexcept {
  if (iSize > kLargestBlock) return nullptr;
  if (SeamRefuses()) return nullptr;
  return std::malloc(iSize == 0 ? 1 : iSize);  // a distinct block even for size 0, as operator new gives
}

void VELComponentFree(void* iBlock) noexcept {
  std::free(iBlock);
}

void VELComponentAllocatorFailAfter(int iSkip, int iCount) noexcept {
  const auto skip = static_cast<std::uint64_t>(iSkip > 0 ? iSkip : 0);
  const auto count = static_cast<std::uint64_t>(iCount > 0 ? iCount : 0);
  gPlannedFailures.store(count == 0 ? 0 : (skip << 32) | count, std::memory_order_relaxed);
}
