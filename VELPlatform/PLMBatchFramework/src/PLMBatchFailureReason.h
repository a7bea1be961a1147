// The reason of the last failed disk operation, one per thread.
#pragma once

#include <string>

void PLMBatchRecordFailure(std::string iReason);
const std::string& PLMBatchLastFailure();
