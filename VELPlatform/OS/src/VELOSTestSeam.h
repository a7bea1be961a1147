// Fault injection for the OS back-end: each guarded system call asks Inject() first. It counts the call and,
// when a fault is armed for its kind, answers the errno to fail with. With no fault armed anywhere the
// check is one relaxed atomic increment and one relaxed load.
#pragma once

#include <atomic>

#include "VELOS.h"

namespace velos::seam {

using testing::Moment;
using testing::Op;

#if defined(VEL_TEST_SEAMS)
inline constexpr int kOpCount = static_cast<int>(Op::Folder) + 1;

struct Counters {
  std::atomic<int> calls[kOpCount] = {};
  std::atomic<int> armed{0};  // number of kinds with a fault armed
};
Counters& GlobalCounters();
int InjectArmed(Op op, int callNumber);

// 0: go on with the real call; otherwise the errno that this call must fail with.
inline int Inject(Op op) {
  Counters& counters = GlobalCounters();
  const int callNumber = counters.calls[static_cast<int>(op)].fetch_add(1, std::memory_order_relaxed) + 1;
  if (counters.armed.load(std::memory_order_relaxed) == 0) return 0;
  return InjectArmed(op, callNumber);
}

// Runs the hook a test set for this moment of a copy, if any (one relaxed load when none is set).
std::atomic<int>& HooksSet();
void RunHookSet(Moment moment);
inline void At(Moment moment) {
  if (HooksSet().load(std::memory_order_relaxed) != 0) RunHookSet(moment);
}
#else
inline int Inject(Op) {
  return 0;
}
inline void At(Moment) {}
#endif

}  // namespace velos::seam
