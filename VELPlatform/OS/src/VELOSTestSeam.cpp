// Counters and armed faults of the test seam. Without VEL_TEST_SEAMS the exported functions exist but do
// nothing, so that a program linked against either build still loads.
#include "VELOSTestSeam.h"

#include <mutex>

namespace velos {

#if defined(VEL_TEST_SEAMS)
namespace seam {
namespace {

// One armed failure of a kind of call. The number is absolute, compared with the running count of
// that kind, not a countdown.
struct Fault {
  int failFrom = 0;  // call number that fails; 0: none armed
  int error = 0;
  // False fails the one call numbered failFrom; true fails that call and those after it.
  bool sticky = false;
};

struct Faults {
  std::mutex mutex;
  Fault byOp[kOpCount];
};

Faults& GlobalFaults() {
  static Faults faults;
  return faults;
}

// Derived from AfterBackUpName, which must stay the last enumerator: a moment beyond it would have
// no slot, and AtNext() would ignore it.
constexpr int kMomentCount = static_cast<int>(Moment::AfterBackUpName) + 1;

struct Hooks {
  std::mutex mutex;
  std::function<void()> byMoment[kMomentCount];
};

Hooks& GlobalHooks() {
  static Hooks hooks;
  return hooks;
}

bool Valid(Op op) {
  return static_cast<int>(op) >= 0 && static_cast<int>(op) < kOpCount;
}

}  // namespace

Counters& GlobalCounters() {
  static Counters counters;
  return counters;
}

// Reached from Inject() while at least one kind is armed, so the kind asked about may itself have
// no fault.
int InjectArmed(Op op, int callNumber) {
  Faults& faults = GlobalFaults();
  std::lock_guard<std::mutex> lock(faults.mutex);
  const Fault& fault = faults.byOp[static_cast<int>(op)];
  if (fault.failFrom == 0) return 0;
  // With failFrom 5, call 5 fails and call 6 goes through; when sticky, call 6 fails too.
  if (callNumber == fault.failFrom || (fault.sticky && callNumber > fault.failFrom)) return fault.error;
  return 0;
}

// Number of filled hook slots, which lets At() skip the mutex when it is zero. It changes under
// the hooks' mutex, together with the slots.
std::atomic<int>& HooksSet() {
  static std::atomic<int> set{0};
  return set;
}

void RunHookSet(Moment moment) {
  std::function<void()> hook;
  {
    Hooks& hooks = GlobalHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    std::function<void()>& slot = hooks.byMoment[static_cast<int>(moment)];
    if (!slot) return;
    // Emptying the slot before the call makes a hook run once, and lets it set a new one for the
    // same moment.
    hook.swap(slot);
    HooksSet().fetch_sub(1, std::memory_order_relaxed);
  }
  hook();  // outside the lock: the hook may copy files itself
}

}  // namespace seam

namespace testing {

// Sets, replaces or, with an empty function, removes the hook of a moment; the count moves when
// the slot changes between empty and filled.
void AtNext(Moment moment, std::function<void()> hook) {
  const int at = static_cast<int>(moment);
  if (at < 0 || at >= seam::kMomentCount) return;
  seam::Hooks& hooks = seam::GlobalHooks();
  std::lock_guard<std::mutex> lock(hooks.mutex);
  std::function<void()>& slot = hooks.byMoment[at];
  const bool wasSet = static_cast<bool>(slot);
  slot = std::move(hook);
  const bool isSet = static_cast<bool>(slot);
  if (isSet != wasSet) seam::HooksSet().fetch_add(isSet ? 1 : -1, std::memory_order_relaxed);
}

void FailNth(Op op, int nth, int error, bool sticky) {
  if (!seam::Valid(op)) return;
  seam::Faults& faults = seam::GlobalFaults();
  seam::Counters& counters = seam::GlobalCounters();
  std::lock_guard<std::mutex> lock(faults.mutex);
  seam::Fault& fault = faults.byOp[static_cast<int>(op)];
  const bool wasArmed = fault.failFrom != 0;
  if (nth <= 0) {
    fault = {};
  } else {
    // nth counts from now: after 3 calls, nth 2 gives failFrom 5. This works because Inject()
    // counts calls even with nothing armed.
    fault.failFrom = counters.calls[static_cast<int>(op)].load(std::memory_order_relaxed) + nth;
    fault.error = error;
    fault.sticky = sticky;
  }
  const bool isArmed = fault.failFrom != 0;
  if (isArmed != wasArmed) counters.armed.fetch_add(isArmed ? 1 : -1, std::memory_order_relaxed);
}

// Restarts the call counts as well as disarming the faults; hooks set with AtNext() stay.
void ClearFaults() {
  seam::Faults& faults = seam::GlobalFaults();
  seam::Counters& counters = seam::GlobalCounters();
  std::lock_guard<std::mutex> lock(faults.mutex);
  for (int i = 0; i < seam::kOpCount; ++i) {
    faults.byOp[i] = {};
    counters.calls[i].store(0, std::memory_order_relaxed);
  }
  counters.armed.store(0, std::memory_order_relaxed);
}

// Includes the calls made to fail, since Inject() counts before it looks for a fault.
int CallCount(Op op) {
  if (!seam::Valid(op)) return 0;
  return seam::GlobalCounters().calls[static_cast<int>(op)].load(std::memory_order_relaxed);
}

}  // namespace testing

#else

namespace testing {
void FailNth(Op, int, int, bool) {}
void AtNext(Moment, std::function<void()>) {}
void ClearFaults() {}
int CallCount(Op) {
  return 0;
}
}  // namespace testing

#endif

}  // namespace velos
