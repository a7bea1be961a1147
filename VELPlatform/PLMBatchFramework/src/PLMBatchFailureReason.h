// What the last disk operations of this thread leave for the report: the reason of the last failure, and the
// back-ups made since the host last took them.
#pragma once

#include <string>
#include <vector>

void PLMBatchRecordFailure(std::string iReason);
const std::string& PLMBatchLastFailure();

void PLMBatchRecordBackUp(std::string iPath);
std::vector<std::string> PLMBatchTakeBackUps();
