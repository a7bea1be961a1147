#include "PLMBatchFailureReason.h"

#include "PLMBatchInfraServices.h"

namespace {

// This thread's own T. MinGW's GCC may run the destructor of a thread_local object after it has freed
// the object's storage, corrupting the heap when a thread ends; there the value is held through a pointer and
// never freed (one per thread that records anything).
template <typename T>
T& PerThread() {
#if defined(__MINGW32__)
  thread_local T* value = nullptr;
  if (value == nullptr) value = new T;
  return *value;
#else
  thread_local T value;
  return value;
#endif
}

std::string& LastFailure() {
  return PerThread<std::string>();
}

}  // namespace

void PLMBatchRecordFailure(std::string iReason) {
  LastFailure() = std::move(iReason);
}

const std::string& PLMBatchLastFailure() {
  return LastFailure();
}

VELUnicodeString PLMBatchInfraServices::GetLastFailureReason() {
  return VELUnicodeString(LastFailure());
}
