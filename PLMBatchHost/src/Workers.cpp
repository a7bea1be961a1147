#include "Workers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "HostText.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

constexpr int kStoppedOnRequest = 3;  // a worker's exit code when a stop request ended it before its end

// Why worker iWorker (from 0) left iMissing of its documents unreported, from its exit code iCode.
std::string WhyLost(std::size_t iWorker, int iCode, std::size_t iMissing) {
  const std::string worker = std::to_string(iWorker + 1), missing = std::to_string(iMissing);
  if (iCode == kStoppedOnRequest) return HostText("Error.WorkerStopped", {worker, missing});
  if (iCode > 128) return HostText("Error.WorkerKilled", {worker, std::to_string(iCode - 128), missing});
  return HostText("Error.Worker", {worker, std::to_string(iCode), missing});
}

// A result on the wire: numbers as 64-bit little-endian words, texts and lists as their length and items.
class Writer {
 public:
  void Number(std::uint64_t iValue) {
    for (int i = 0; i < 8; ++i) _bytes.push_back(static_cast<char>((iValue >> (8 * i)) & 0xFF));
  }
  void operator()(const char*, bool iValue) { Number(iValue ? 1 : 0); }
  void operator()(const char*, int iValue) { Number(static_cast<std::uint64_t>(std::int64_t{iValue})); }
  void operator()(const char*, PLMBatchSaveStatus iValue) { Number(static_cast<std::uint64_t>(iValue)); }
  void operator()(const char*, const std::string& iText) {
    Number(iText.size());
    _bytes += iText;
  }
  void operator()(const char* iName, const std::optional<std::string>& iText) {
    (*this)(iName, iText.has_value());
    if (iText) (*this)(iName, *iText);
  }
  void operator()(const char* iName, const PLMBatchFileFacts& iFacts) {
    (*this)(iName, iFacts.known);
    Number(iFacts.size);
    Number(static_cast<std::uint64_t>(iFacts.modifiedNs));
  }
  void operator()(const char* iName, const MessageRecord& iMessage) {
    (*this)(iName, iMessage.number);
    (*this)(iName, iMessage.parameter);
    (*this)(iName, iMessage.text);
  }
  template <class Item>
  void operator()(const char* iName, const std::vector<Item>& iItems) {
    Number(iItems.size());
    for (const Item& item : iItems) (*this)(iName, item);
  }
  std::string Take() { return std::move(_bytes); }

 private:
  std::string _bytes;
};

// Reads what Writer wrote; once a field does not read, ok() stays false.
class Reader {
 public:
  explicit Reader(const std::string& iBytes) : _bytes(iBytes) {}
  bool Number(std::uint64_t& oValue) {
    if (!_ok || _bytes.size() - _at < 8) return _ok = false;
    oValue = 0;
    for (int i = 0; i < 8; ++i)
      oValue |= static_cast<std::uint64_t>(static_cast<unsigned char>(_bytes[_at + i])) << (8 * i);
    _at += 8;
    return true;
  }
  void operator()(const char*, bool& oValue) {
    std::uint64_t raw = 0;
    if (Number(raw) && raw > 1) _ok = false;
    oValue = raw == 1;
  }
  void operator()(const char*, int& oValue) {
    std::uint64_t raw = 0;
    Number(raw);
    oValue = static_cast<int>(static_cast<std::int64_t>(raw));
  }
  void operator()(const char*, PLMBatchSaveStatus& oValue) {
    std::uint64_t raw = 0;
    if (Number(raw) && raw > static_cast<std::uint64_t>(PLMBatchSaveStatus::Unchanged)) _ok = false;
    oValue = static_cast<PLMBatchSaveStatus>(raw);
  }
  void operator()(const char*, std::string& oText) {
    std::uint64_t length = 0;
    if (!Number(length) || _bytes.size() - _at < length) {
      _ok = false;
      return;
    }
    oText.assign(_bytes, _at, length);
    _at += length;
  }
  void operator()(const char* iName, std::optional<std::string>& oText) {
    bool present = false;
    (*this)(iName, present);
    oText.reset();
    if (!present) return;
    std::string text;
    (*this)(iName, text);
    oText = std::move(text);
  }
  void operator()(const char* iName, PLMBatchFileFacts& oFacts) {
    (*this)(iName, oFacts.known);
    std::uint64_t modified = 0;
    Number(oFacts.size);
    Number(modified);
    oFacts.modifiedNs = static_cast<std::int64_t>(modified);
  }
  void operator()(const char* iName, MessageRecord& oMessage) {
    (*this)(iName, oMessage.number);
    (*this)(iName, oMessage.parameter);
    (*this)(iName, oMessage.text);
  }
  // A count no larger than the bytes left (every item takes one at least), then the items.
  template <class Item>
  void operator()(const char* iName, std::vector<Item>& oItems) {
    std::uint64_t count = 0;
    if (!Number(count) || count > _bytes.size() - _at) {
      _ok = false;
      return;
    }
    oItems.resize(static_cast<std::size_t>(count));
    for (Item& item : oItems) (*this)(iName, item);
  }
  bool ok() const { return _ok; }
  bool AtEnd() const { return _at == _bytes.size(); }

 private:
  const std::string& _bytes;
  std::size_t _at = 0;
  bool _ok = true;
};

// Waits for the workers' results and hands each on; the workers are told of a stop request once.
void Collect(velos::WorkerGroup& ioGroup, const WorkerCalls& iCalls, std::vector<bool>& ioDone,
             std::string& oError) {
  bool forwarded = false;
  for (;;) {
    velos::WorkerGroup::Event event;
    const velos::Status status = ioGroup.Next(event);
    if (!status.ok()) {
      oError = status.message;
      return;
    }
    if (event.kind == velos::WorkerGroup::Event::Kind::AllEnded) return;
    if (!forwarded && iCalls.stopRequested && iCalls.stopRequested()) {
      ioGroup.Signal(velos::kTerminationRequest);
      forwarded = true;
    }
    if (event.kind != velos::WorkerGroup::Event::Kind::Message) continue;
    std::size_t index = 0;
    DocumentResult document;
    if (!DecodeResult(event.message, index, document) || index >= ioDone.size() || ioDone[index]) {
      if (oError.empty()) oError = HostText("Error.WorkerResult", {std::to_string(event.worker + 1)});
      continue;
    }
    ioDone[index] = true;
    iCalls.saved(index, document);
  }
}

}  // namespace

bool SaveInWorkers(const WorkPlan& iPlan, const WorkerCalls& iCalls, std::string& oError) {
  std::size_t total = 0;
  for (const auto& documents : iPlan.documentsOf) total += documents.size();
  std::vector<bool> done(total, false);

  // A worker starts with a copy of what the parent has not written yet: nothing, so that no line is twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  velos::WorkerGroup group;
  std::vector<std::size_t> started, byParent;  // the plan's workers started (in start order) and not
  for (std::size_t worker = 0; worker < iPlan.documentsOf.size(); ++worker) {
    const std::vector<std::size_t>& documents = iPlan.documentsOf[worker];
    const velos::Status status = group.Start([&](const velos::WorkerGroup::Send& iSend) {
      for (const std::size_t index : documents) {
        if (iCalls.stopRequested && iCalls.stopRequested()) return kStoppedOnRequest;
        if (!iSend(EncodeResult(index, iCalls.save(index)))) return 1;
      }
      return 0;
    });
    (status.ok() ? started : byParent).push_back(worker);
  }
  // The parent's own share: saved while the workers wait on their full pipes, if they fill them.
  for (const std::size_t worker : byParent) {
    for (const std::size_t index : iPlan.documentsOf[worker]) {
      if (iCalls.stopRequested && iCalls.stopRequested()) break;
      done[index] = true;
      iCalls.saved(index, iCalls.save(index));
    }
  }
  std::string error;
  Collect(group, iCalls, done, error);
  std::vector<int> codes;
  const velos::Status waited = group.WaitAll(codes);
  if (error.empty() && !waited.ok()) error = waited.message;
  const bool stopped = iCalls.stopRequested && iCalls.stopRequested();
  for (std::size_t k = 0; k < codes.size() && k < started.size() && !stopped; ++k) {
    std::size_t missing = 0;
    for (const std::size_t index : iPlan.documentsOf[started[k]]) missing += done[index] ? 0 : 1;
    if (missing > 0 || codes[k] != 0)
      error += (error.empty() ? "" : "; ") + WhyLost(started[k], codes[k], missing);
  }
  oError = error;
  return error.empty();
}

std::string EncodeResult(std::size_t iIndex, const DocumentResult& iDocument) {
  Writer w;
  w.Number(iIndex);
  ForEachResultField(iDocument, w);
  return w.Take();
}

bool DecodeResult(const std::string& iBytes, std::size_t& oIndex, DocumentResult& oDocument) {
  Reader r(iBytes);
  std::uint64_t index = 0;
  DocumentResult d;
  r.Number(index);
  ForEachResultField(d, r);
  if (!r.ok() || !r.AtEnd()) return false;
  oIndex = static_cast<std::size_t>(index);
  oDocument = std::move(d);
  return true;
}

}  // namespace plmbatch
