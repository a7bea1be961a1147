// The dry-run switch: one flag for the process, read by every operation that changes the disk.
#include <atomic>

#include "VELOS.h"

namespace velos {
namespace {
std::atomic<bool> dryRun{false};
}  // namespace

void SetDryRun(bool on) {
  dryRun.store(on, std::memory_order_relaxed);
}
bool IsDryRun() {
  return dryRun.load(std::memory_order_relaxed);
}

}  // namespace velos
