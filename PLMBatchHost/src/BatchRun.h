// Running a batch: the input side (admission, selection, opening) and the output side (saving), with
// everything the report needs recorded on the way.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BatchFile.h"
#include "HostSetup.h"
#include "VELTypes.h"

namespace plmbatch {

struct MessageRecord {
  int number = 0;
  std::string parameter;
  std::string text;
};

struct CandidateResult {
  std::string path;       // as the batch gave it
  std::string converted;  // as the provider wrote it back (canonical Windows form)
  std::string display;    // the form a person recognises
  int verdict = 0;        // 0 accepted, else the refusal's message number
  std::string message;    // the report text the refusal added (or the host's reason)
};

enum class SaveOutcome { NotAttempted, Written, NotWritten, Failed };

struct DocumentResult {
  std::string id;       // identifier text
  std::string display;  // native form
  bool modified = true;
  bool opened = false;
  HRESULT openResult = S_OK;
  int openCode = 0;
  std::string openReport;
  bool saveAttempted = false;
  HRESULT saveResult = S_OK;
  int saveCode = 0;
  std::string saveReport;
  std::vector<MessageRecord> messages;
  std::optional<std::string> target;
  std::string copyFailure;  // when the copy or back-up failed (79): what the disk layer said went wrong
  SaveOutcome outcome = SaveOutcome::NotAttempted;
};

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
  std::vector<CandidateResult> candidates;
  std::string inputReport;  // the batch's one report text of the admission
  std::vector<DocumentResult> documents;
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
