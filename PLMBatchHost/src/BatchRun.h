// Running a batch: the input side (admission, selection, opening) and the output side (saving), with
// everything the report needs recorded on the way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BatchFile.h"
#include "HostSetup.h"
#include "RunResults.h"
#include "SourcesDigest.h"
#include "VELTypes.h"
#include "WorkPlan.h"

namespace plmbatch {

struct NotificationRecord {
  std::string name;
  int code = 0;
  std::vector<std::string> texts;
};

struct RunSummary {
  int candidates = 0, refused = 0, written = 0, notWritten = 0, failed = 0;
  int conflicts = 0;  // documents whose target an earlier document of the batch wrote
  int unchanged = 0;  // documents whose target held them already (modified="auto")
  int fellBack = 0;   // documents sent to "\ PLMBATCH \" because their mapped folders could not be used
  int unknown = 0;    // documents whose worker ended before it told what their save did
};

struct RunResult {
  bool dryRun = false;
  CandidateResults candidates;
  SourcesDigest sources;    // of the candidates, for the run's identity
  std::string inputReport;  // the batch's one report text of the admission
  DocumentResults documents;
  std::vector<NotificationRecord> notifications;
  bool hasReturnCode = false;
  int returnCode = 0;
  std::string returnMessage;
  RunSummary summary;
  int exitCode = 0;
  std::string fatal;  // non-empty when the batch could not run to its end
  // The run's own file (a source, a target) that the report was to replace: the run stopped before it wrote
  // anything, and no report is written.
  std::string reportOwnFile;
  // A stop was requested: the run ended after the document being saved; `documents` holds those done,
  // of `selected` the run had opened.
  bool interrupted = false;
  std::size_t selected = 0;
  JobsUsed jobs;  // the worker processes of the save
  // A shard's: which it is, of how many documents, and each of its documents' position among them.
  Shard shard;
  std::size_t shardOf = 0;
  std::vector<std::size_t> positions;
};

enum class RunScope { AdmissionOnly, Full };

// What the caller is told while the batch runs, each as it happens; any may be empty.
struct RunEvents {
  std::function<void(const CandidateResult&)> refused;  // a candidate, once refused
  // Before each document's save (index from 0, total, the document's display path), and once at the end.
  std::function<void(int iDone, int iTotal, const std::string& iCurrent)> progress;
  std::function<void(const DocumentResult&)> done;  // a document, once its save ended or could not start
  // Asked between candidates and between documents: true stops the run there.
  std::function<bool()> stopRequested;
};

// Runs the batch (the host is set up already). Fatal problems (a provider missing, nothing retrieved)
// end with exit code 2 and `fatal` set; the rest is in the result.
RunResult RunBatch(const BatchFile& iBatch, const HostOptions& iOptions, RunScope iScope,
                   const RunEvents& iEvents = {});

// In a worker that the program was started again for (Windows: --worker): takes its share from the parent
// and runs it as a worker does, telling the parent each outcome; the answer is its exit code (2 when it
// could not take its share or set the batch up).
int RunAsWorker(const BatchFile& iBatch, const HostOptions& iOptions, const RunEvents& iEvents);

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
