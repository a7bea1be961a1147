// What a run tells people and scripts: one line per candidate refused and per document, a summary line,
// and the JSON report whose field names scripts rely on.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "BatchRun.h"

namespace plmbatch {

void PrintRun(const RunResult& iResult, bool iQuiet, std::ostream& oOut);
void PrintAdmission(const RunResult& iResult, std::ostream& oOut);
void PrintTags(const std::vector<std::pair<std::string, TagReport>>& iSides, std::ostream& oOut);

nlohmann::ordered_json RunToJson(const RunResult& iResult);
nlohmann::ordered_json AdmissionToJson(const RunResult& iResult);
nlohmann::ordered_json TagsToJson(const std::vector<std::pair<std::string, TagReport>>& iSides);

// "0x%08X"
std::string HresultText(HRESULT iResult);

}  // namespace plmbatch
