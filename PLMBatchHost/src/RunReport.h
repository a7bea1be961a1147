// What a run tells people and scripts: one line per candidate refused and per document, a summary line,
// and the JSON report whose field names scripts rely on.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "BatchRun.h"
#include "RunIdentity.h"

namespace plmbatch {

// One line of a run's text output. A problem (a refused candidate, a failed document) goes to standard
// error and is printed under --quiet too; the other lines go to standard output.
struct OutputLine {
  std::string text;  // ends with a line break
  bool problem = false;
};
OutputLine RefusedLine(const CandidateResult& iCandidate);
OutputLine DocumentLine(const DocumentResult& iDocument, bool iDryRun);
// Whether a document's line tells a problem (a conflict, a failure): known without making the line.
bool IsProblem(const DocumentResult& iDocument);
std::string SummaryLine(const RunResult& iResult);

void PrintAdmission(const RunResult& iResult, std::ostream& oOut);
void PrintTags(const std::vector<std::pair<std::string, TagReport>>& iSides, std::ostream& oOut);

nlohmann::ordered_json RunToJson(const RunResult& iResult, const RunIdentity& iIdentity);
nlohmann::ordered_json AdmissionToJson(const RunResult& iResult);
nlohmann::ordered_json TagsToJson(const std::vector<std::pair<std::string, TagReport>>& iSides);
// The JSON text of a report, indented; a text that is not valid UTF-8 has U+FFFD for each bad byte (the
// exact bytes of a candidate's path are in its "pathBytes").
std::string JsonText(const nlohmann::ordered_json& iJson);

// "0x%08X"
std::string HresultText(HRESULT iResult);

}  // namespace plmbatch
