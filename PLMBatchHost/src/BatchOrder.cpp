#include "BatchOrder.h"

namespace plmbatch {

BatchOrder::BatchOrder(std::size_t iCandidates, Calls iCalls)
    : _calls(std::move(iCalls)), _admitted(iCandidates), _ids(iCandidates), _arrived(iCandidates, false) {}

bool BatchOrder::Admitted(std::size_t iAt, CandidateResult iCandidate) {
  if (iAt >= _admitted.size() || _told || _admitted[iAt]) return false;
  _ids[iAt] = iCandidate.converted;
  _admitted[iAt] = std::move(iCandidate);
  if (++_count == _admitted.size()) TellCandidates();
  return true;
}

bool BatchOrder::Arrived(std::size_t iAt, DocumentResult iDocument) {
  if (iAt >= _arrived.size() || _arrived[iAt]) return false;
  _arrived[iAt] = true;
  _waiting.emplace(iAt, std::move(iDocument));
  TellReady();
  return true;
}

void BatchOrder::TellCandidates() {
  if (_calls.beforeCandidates) _calls.beforeCandidates(_admitted);
  for (std::size_t i = 0; i < _admitted.size(); ++i) {
    if (!_admitted[i]) continue;
    if (_admitted[i]->verdict == 0) _order.push_back(i);
    if (_calls.candidate) _calls.candidate(*_admitted[i]);
    _admitted[i].reset();
  }
  // Told: none of them is looked at again, and the slots would stay for the whole run.
  std::vector<std::optional<CandidateResult>>().swap(_admitted);
  _told = true;
  if (_calls.progress && !_order.empty()) _calls.progress(0, _order.size());
  TellReady();
}

void BatchOrder::TellReady() {
  if (!_told) return;
  for (; _next < _order.size(); ++_next) {
    const auto found = _waiting.find(_order[_next]);
    if (found == _waiting.end()) break;
    if (_calls.document) _calls.document(std::move(found->second));
    _waiting.erase(found);
    if (_calls.progress) _calls.progress(_next + 1, _order.size());
  }
}

void BatchOrder::Finish(bool iStopped, const std::function<CandidateResult(std::size_t)>& iUntold,
                        const std::function<DocumentResult(std::size_t, const std::string&)>& iLost) {
  if (!_told) {
    for (std::size_t i = 0; i < _admitted.size() && !iStopped; ++i) {
      if (_admitted[i]) continue;
      _admitted[i] = iUntold(i);
      _ids[i] = _admitted[i]->converted;
    }
    TellCandidates();
  }
  if (iStopped) {
    for (auto& [at, document] : _waiting)
      if (_calls.document) _calls.document(std::move(document));
    _waiting.clear();
    _next = _order.size();
  }
  for (; _next < _order.size(); ++_next) {
    const std::size_t at = _order[_next];
    const auto found = _waiting.find(at);
    DocumentResult document = found != _waiting.end() ? std::move(found->second) : iLost(at, _ids[at]);
    if (found != _waiting.end()) _waiting.erase(found);
    if (_calls.document) _calls.document(std::move(document));
  }
}

}  // namespace plmbatch
