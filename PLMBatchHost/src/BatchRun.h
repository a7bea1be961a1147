// Running a batch: the input side (admission, selection, opening) and the output side (saving), with
// everything the report needs recorded on the way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BatchFile.h"
#include "HostSetup.h"
#include "RunResults.h"
#include "VELTypes.h"

namespace plmbatch {

struct NotificationRecord {
  std::string name;
  int code = 0;
  std::vector<std::string> texts;
};

struct RunSummary {
  int candidates = 0, refused = 0, written = 0, notWritten = 0, failed = 0;
};

struct RunResult {
  bool dryRun = false;
  CandidateResults candidates;
  std::string inputReport;  // the batch's one report text of the admission
  DocumentResults documents;
  std::vector<NotificationRecord> notifications;
  bool hasReturnCode = false;
  int returnCode = 0;
  std::string returnMessage;
  RunSummary summary;
  int exitCode = 0;
  std::string fatal;  // non-empty when the batch could not run to its end
};

enum class RunScope { AdmissionOnly, Full };

// Told of each document as the output side goes (index from 0, total, the document's display path).
using ProgressFunction = std::function<void(int iDone, int iTotal, const std::string& iCurrent)>;

// Runs the batch (the host is set up already). Fatal problems (a provider missing, nothing retrieved)
// end with exit code 2 and `fatal` set; the rest is in the result.
RunResult RunBatch(const BatchFile& iBatch, const HostOptions& iOptions, RunScope iScope,
                   const ProgressFunction& iProgress = {});

// The tags of one side after the batch file was applied: each listed tag with its values, and the names
// the provider says carry a value.
struct TagReport {
  std::string provider;
  std::vector<std::pair<std::string, std::vector<std::string>>> tags;
  std::vector<std::string> valuated;
};
bool ReportTags(const BatchFile& iBatch, const HostOptions& iOptions,
                std::vector<std::pair<std::string, TagReport>>& oSides, std::string& oError);

}  // namespace plmbatch
