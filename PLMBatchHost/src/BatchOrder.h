// The outcomes of workers that run every phase, told in batch order whatever order they come in: the
// candidates once every one is in (a run's refusals all come before its documents), then each document once
// those before it in batch order were told.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RunResults.h"

namespace plmbatch {

class BatchOrder {
 public:
  struct Calls {
    // Once every candidate is in, before any is told: each one's admission, in batch order, still to be told.
    std::function<void(std::vector<std::optional<CandidateResult>>&)> beforeCandidates;
    std::function<void(const CandidateResult&)> candidate;  // each, in batch order
    std::function<void(DocumentResult)> document;           // each, in batch order
    std::function<void(std::size_t iTold, std::size_t iDocuments)> progress;
  };
  BatchOrder(std::size_t iCandidates, Calls iCalls);

  // The admission of candidate iAt; false when it is out of the batch or came already.
  bool Admitted(std::size_t iAt, CandidateResult iCandidate);
  // The outcome of the document of accepted candidate iAt; false when it is out of the batch or came already.
  bool Arrived(std::size_t iAt, DocumentResult iDocument);

  // Once no more can come. After a stop (iStopped) what came is told and the rest left out. Else a candidate
  // that did not come is told as iUntold gives it, and an accepted one whose document did not come as
  // iLost gives it (with the candidate's id: its converted path).
  void Finish(bool iStopped, const std::function<CandidateResult(std::size_t)>& iUntold,
              const std::function<DocumentResult(std::size_t iAt, const std::string& iId)>& iLost);

  std::size_t Documents() const { return _order.size(); }  // the accepted candidates, once told

 private:
  void TellCandidates();
  void TellReady();

  Calls _calls;
  std::vector<std::optional<CandidateResult>> _admitted;
  std::vector<std::string> _ids;  // each candidate's id, as admission converted it
  std::vector<bool> _arrived;
  std::size_t _count = 0;
  bool _told = false;               // the candidates were told, and _order is known
  std::vector<std::size_t> _order;  // the accepted candidates in batch order: the documents' order
  std::size_t _next = 0;            // the first of _order not yet told
  std::map<std::size_t, DocumentResult> _waiting;  // by candidate
};

}  // namespace plmbatch
