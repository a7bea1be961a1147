// The outcomes of workers that run every phase, told in batch order whatever order they come in: the
// candidates once every one is in (a run's refusals all come before its documents), then each document once
// those before it in batch order were told.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RunResults.h"

namespace plmbatch {

class BatchOrder {
 public:
  struct Calls {
    // Once every candidate is in: each one in batch order, just before it is told, to be amended.
    std::function<void(std::size_t iAt, CandidateResult& ioCandidate)> amend;
    std::function<void(const CandidateResult&)> candidate;  // each, in batch order
    // Once the candidates were told: how many of them are documents.
    std::function<void(std::size_t iDocuments)> candidatesTold;
    std::function<void(DocumentResult)> document;  // each, in batch order
    std::function<void(std::size_t iTold, std::size_t iDocuments)> progress;
  };
  BatchOrder(std::size_t iCandidates, Calls iCalls);

  // The admission of candidate iAt; false when it is out of the batch or came already.
  bool Admitted(std::size_t iAt, CandidateResult iCandidate);
  // The outcome of the document of accepted candidate iAt; false when it is out of the batch or came already.
  bool Arrived(std::size_t iAt, DocumentResult iDocument);

  // Once no more can come. After a stop (iStopped) what came is told and the rest left out. Else a candidate
  // that did not come is told as iUntold gives it, and an accepted one whose document did not come as
  // iLost gives it (every candidate was told by then: the iAt'th told is its candidate).
  void Finish(bool iStopped, const std::function<CandidateResult(std::size_t)>& iUntold,
              const std::function<DocumentResult(std::size_t iAt)>& iLost);

  std::size_t Documents() const { return _order.size(); }  // the accepted candidates, once told

 private:
  void TellCandidates();
  void TellReady();
  void Tell(DocumentResult iDocument);  // the next document in batch order

  Calls _calls;
  // The admissions that came, packed in the order they came, and where each candidate's is (0: not yet).
  CandidateResults _admitted;
  std::vector<std::uint32_t> _admittedAt;
  std::vector<bool> _arrived;
  std::size_t _count = 0;
  bool _told = false;               // the candidates were told, and _order is known
  std::vector<std::size_t> _order;  // the accepted candidates in batch order: the documents' order
  std::size_t _next = 0;            // the first of _order not yet told
  std::map<std::size_t, DocumentResult> _waiting;  // by candidate
};

}  // namespace plmbatch
