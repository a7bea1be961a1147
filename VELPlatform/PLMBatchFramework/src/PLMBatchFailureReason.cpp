#include "PLMBatchFailureReason.h"

#include "PLMBatchInfraServices.h"

namespace {

thread_local std::string tLastFailure;

}  // namespace

void PLMBatchRecordFailure(std::string iReason) {
  tLastFailure = std::move(iReason);
}

const std::string& PLMBatchLastFailure() {
  return tLastFailure;
}

VELUnicodeString PLMBatchInfraServices::GetLastFailureReason() {
  return VELUnicodeString(tLastFailure);
}
