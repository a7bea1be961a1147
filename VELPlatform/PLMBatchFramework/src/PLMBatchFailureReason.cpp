#include "PLMBatchFailureReason.h"

#include "PLMBatchInfraServices.h"

namespace {

// This thread's last failure. MinGW's GCC may run the destructor of a thread_local object after it has freed
// the object's storage, corrupting the heap when a thread ends; there the text is held through a pointer and
// never freed (one per thread that records a failure).
std::string& LastFailure() {
#if defined(__MINGW32__)
  thread_local std::string* failure = nullptr;
  if (failure == nullptr) failure = new std::string;
  return *failure;
#else
  thread_local std::string failure;
  return failure;
#endif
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
