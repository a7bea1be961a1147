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

std::vector<std::string>& BackUps() {
  return PerThread<std::vector<std::string>>();
}

}  // namespace

void PLMBatchRecordFailure(std::string iReason) {
  LastFailure() = std::move(iReason);
}

const std::string& PLMBatchLastFailure() {
  return LastFailure();
}

void PLMBatchRecordBackUp(std::string iPath) {
  BackUps().push_back(std::move(iPath));
}

std::vector<std::string> PLMBatchTakeBackUps() {
  std::vector<std::string> taken;
  taken.swap(BackUps());
  return taken;
}

VELListValVELUnicodeString PLMBatchInfraServices::TakeBackUps() {
  VELListValVELUnicodeString list;
  for (const std::string& path : PLMBatchTakeBackUps()) list.Append(VELUnicodeString(path));
  return list;
}

VELUnicodeString PLMBatchInfraServices::GetLastFailureReason() {
  return VELUnicodeString(LastFailure());
}
