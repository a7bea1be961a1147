// The reason of the last failed disk operation of this thread, for the services that answer only a code.
#pragma once

#include <string>
#include <vector>

void PLMBatchRecordFailure(std::string iReason);
const std::string& PLMBatchLastFailure();
