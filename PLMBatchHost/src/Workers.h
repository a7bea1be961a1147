// A run shared among worker processes (see WorkPlan.h): each worker runs its share in batch order with its
// own copy of the providers, called from its one thread, and sends each outcome to the parent, which hands
// them on as they arrive. Either every phase is shared (each worker admits, selects, opens and saves its
// share of the listed candidates) or the save alone (each worker saves its share of the opened documents).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BatchRun.h"
#include "Candidates.h"
#include "RunResults.h"
#include "VELOS.h"
#include "WorkPlan.h"

namespace plmbatch {

struct WorkerCalls {
  std::function<DocumentResult(std::size_t)> save;                // in a worker: saves document i
  std::function<void(std::size_t, const DocumentResult&)> saved;  // in the parent: i's result, on arrival
  std::function<bool()> stopRequested;  // asked between documents, and by the parent as it waits
};

// A worker's exit code when a stop request ended it before the end of its share.
inline constexpr int kWorkerStoppedOnRequest = 3;

// In a worker: the work of share iWorker, each outcome sent with iSend; the answer is its exit code.
using WorkerBody = std::function<int(std::size_t iWorker, const velos::WorkerGroup::Send& iSend)>;
// In the parent: one message of worker iWorker, on arrival; false for bytes that are none of its messages.
using WorkerMessage = std::function<bool(std::size_t iWorker, const std::string& iBytes)>;

// Where no copy of the running process can be made (Windows), a worker is the program started again with
// these arguments (the run's own, with --worker), given the input of its share (EncodeShare).
struct WorkerProgram {
  std::vector<std::string> arguments;
  std::function<std::string(std::size_t iWorker)> inputOf;
};

// Runs iCount workers, one a share (started as iProgram says where it is given); a worker that cannot be
// started has its share run by the parent itself when iParentRunsTheRest, else it is left undone (code -1). A
// stop request the parent sees is handed on to the workers, which end after their current item. oCodes: each
// worker's exit code (128 + the signal that ended it); oError: why the workers could not be run or waited
// for, or the first worker that sent bytes that are no message.
void RunWorkers(std::size_t iCount, const WorkerBody& iBody, const WorkerMessage& iMessage,
                const std::function<bool()>& iStopRequested, bool iParentRunsTheRest,
                std::vector<int>& oCodes, std::string& oError, const WorkerProgram* iProgram = nullptr);

// Why worker iWorker (from 0), which ended with exit code iCode, left iMissing of its items unreported.
std::string WhyWorkerLost(std::size_t iWorker, int iCode, std::size_t iMissing);

// Runs iPlan.used workers that save; a worker that cannot be started has its documents saved by the parent
// itself. A stop request the parent sees is handed on to the workers, which end after their current document.
// False with oError, which says why for each, when workers ended before they sent all their results, unasked:
// the documents whose results did not come were never handed to iCalls.saved.
bool SaveInWorkers(const WorkPlan& iPlan, const WorkerCalls& iCalls, std::string& oError);

// The bytes a worker sends for document iIndex (all but its id and display, which the parent has, and its
// conflict, which the parent tells in batch order), and their reading; false for bytes that are no result.
std::string EncodeResult(std::size_t iIndex, const DocumentResult& iDocument);
bool DecodeResult(const std::string& iBytes, std::size_t& oIndex, DocumentResult& oDocument);

// What a worker that runs every phase tells the parent: each candidate's admission (index: its position
// among the batch's candidates), how many documents it opened, each document's result with its id (index:
// its candidate's), and at its end the notifications and return code its selection and opening left.
struct WorkerNews {
  enum class Kind { Candidate, Opened, Document, End } kind = Kind::Candidate;
  std::size_t index = 0;  // Candidate, Document: the candidate; Opened: the count
  CandidateResult candidate;
  DocumentResult document;
  std::vector<NotificationRecord> notifications;
  bool hasReturnCode = false;
  int returnCode = 0;
  std::string returnMessage;
};
std::string EncodeNews(const WorkerNews& iNews);
bool DecodeNews(const std::string& iBytes, WorkerNews& oNews);

// A share as a worker started again takes it: the batch's candidate count, and the positions and candidates
// of the share. Decoded, the candidates are in their places among iCount, the others empty.
std::string EncodeShare(const std::vector<Candidate>& iCandidates, const std::vector<std::size_t>& iShare);
bool DecodeShare(const std::string& iBytes, std::vector<Candidate>& oCandidates,
                 std::vector<std::size_t>& oShare);

}  // namespace plmbatch
