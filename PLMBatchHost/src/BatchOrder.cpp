/*
 * Brings results that arrive in any order back into batch order before passing them to the
 * callbacks. First come the candidates: they are collected until all are in, then told in one go,
 * and those with verdict 0 form the order of the documents. A document that comes too early waits
 * until the ones before it are told. Finish closes the run and deals with what never came.
 */
#include "BatchOrder.h"

namespace plmbatch {

BatchOrder::BatchOrder(std::size_t iCandidates, Calls iCalls)
    : _calls(std::move(iCalls)), _admittedAt(iCandidates, 0), _arrived(iCandidates, false) {
  _admitted.reserve(iCandidates);
}

bool BatchOrder::Admitted(std::size_t iAt, CandidateResult iCandidate) {
  if (iAt >= _admittedAt.size() || _told || _admittedAt[iAt] != 0) return false;
  _admitted.push_back(iCandidate);
  // Stored as slot plus one, so that 0 can mean not admitted: a first arrival at position 5 sets
  // _admittedAt[5] to 1 and is read back as _admitted[0].
  _admittedAt[iAt] = static_cast<std::uint32_t>(_admitted.size());
  if (++_count == _admittedAt.size()) TellCandidates();
  return true;
}

bool BatchOrder::Arrived(std::size_t iAt, DocumentResult iDocument) {
  if (iAt >= _arrived.size() || _arrived[iAt]) return false;
  _arrived[iAt] = true;
  if (_told && _next < _order.size() && _order[_next] == iAt) {
    // The next in batch order is told at once, then those that waited for it.
    Tell(std::move(iDocument));
  } else {
    _waiting.emplace(iAt, std::move(iDocument));
  }
  TellReady();
  return true;
}

void BatchOrder::Tell(DocumentResult iDocument) {
  if (_calls.document) _calls.document(std::move(iDocument));
  ++_next;
  if (_calls.progress) _calls.progress(_next, _order.size());
}

void BatchOrder::TellCandidates() {
  for (std::size_t i = 0; i < _admittedAt.size(); ++i) {
    if (_admittedAt[i] == 0) continue;
    CandidateResult candidate = _admitted[_admittedAt[i] - 1];
    if (_calls.amend) _calls.amend(i, candidate);
    if (candidate.verdict == 0) _order.push_back(i);
    if (_calls.candidate) _calls.candidate(candidate);
  }
  // Told: none of them is looked at again, and they would stay for the whole run.
  _admitted = CandidateResults();
  std::vector<std::uint32_t>().swap(_admittedAt);
  // Set before TellReady, which does nothing until then; documents that came early can now be
  // told.
  _told = true;
  if (_calls.candidatesTold) _calls.candidatesTold(_order.size());
  if (_calls.progress && !_order.empty()) _calls.progress(0, _order.size());
  TellReady();
}

void BatchOrder::TellReady() {
  if (!_told) return;
  while (_next < _order.size()) {
    const auto found = _waiting.find(_order[_next]);
    if (found == _waiting.end()) break;
    DocumentResult document = std::move(found->second);
    _waiting.erase(found);
    Tell(std::move(document));
  }
}

void BatchOrder::Finish(bool iStopped, const std::function<CandidateResult(std::size_t)>& iUntold,
                        const std::function<DocumentResult(std::size_t)>& iLost) {
  // This also covers zero candidates, where Admitted never gets to tell them. When stopped, the
  // gaps stay and TellCandidates passes over them.
  if (!_told) {
    for (std::size_t i = 0; i < _admittedAt.size() && !iStopped; ++i) {
      if (_admittedAt[i] != 0) continue;
      const CandidateResult untold = iUntold(i);
      _admitted.push_back(untold);
      _admittedAt[i] = static_cast<std::uint32_t>(_admitted.size());
    }
    TellCandidates();
  }
  if (iStopped) {
    // A stopped run hands over what has waited, whatever is missing before it, and asks iLost for
    // nothing.
    for (auto& [at, document] : _waiting)
      if (_calls.document) _calls.document(std::move(document));
    _waiting.clear();
    _next = _order.size();
  }
  for (; _next < _order.size(); ++_next) {
    const std::size_t at = _order[_next];
    const auto found = _waiting.find(at);
    DocumentResult document = found != _waiting.end() ? std::move(found->second) : iLost(at);
    if (found != _waiting.end()) _waiting.erase(found);
    if (_calls.document) _calls.document(std::move(document));
  }
}

}  // namespace plmbatch
