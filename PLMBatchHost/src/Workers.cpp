#include "Workers.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>

#include "HostText.h"
#include "PLMBatchInfraServices.h"
#include "VELOS.h"

namespace plmbatch {
namespace {

// A result on the wire: fixed-size numbers little-endian, texts as their length and bytes.
class Writer {
 public:
  void Number(std::uint64_t iValue) {
    for (int i = 0; i < 8; ++i) _bytes.push_back(static_cast<char>((iValue >> (8 * i)) & 0xFF));
  }
  void Signed(std::int64_t iValue) { Number(static_cast<std::uint64_t>(iValue)); }
  void Text(const std::string& iText) {
    Number(iText.size());
    _bytes += iText;
  }
  std::string Take() { return std::move(_bytes); }

 private:
  std::string _bytes;
};

class Reader {
 public:
  explicit Reader(const std::string& iBytes) : _bytes(iBytes) {}
  bool Number(std::uint64_t& oValue) {
    if (_bytes.size() - _at < 8) return false;
    oValue = 0;
    for (int i = 0; i < 8; ++i)
      oValue |= static_cast<std::uint64_t>(static_cast<unsigned char>(_bytes[_at + i])) << (8 * i);
    _at += 8;
    return true;
  }
  template <class Integer>
  bool Signed(Integer& oValue) {
    std::uint64_t raw = 0;
    if (!Number(raw)) return false;
    oValue = static_cast<Integer>(static_cast<std::int64_t>(raw));
    return true;
  }
  bool Flag(bool& oValue) {
    std::uint64_t raw = 0;
    if (!Number(raw) || raw > 1) return false;
    oValue = raw == 1;
    return true;
  }
  bool Text(std::string& oText) {
    std::uint64_t length = 0;
    if (!Number(length) || _bytes.size() - _at < length) return false;
    oText.assign(_bytes, _at, length);
    _at += length;
    return true;
  }
  bool AtEnd() const { return _at == _bytes.size(); }

 private:
  const std::string& _bytes;
  std::size_t _at = 0;
};

std::string Utf8(const VELUnicodeString& iText) {
  return iText.ToUtf8();
}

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

WorkFacts WorkFactsOf(const DocumentResults& iDocuments, const VELListValVELUnicodeString& iListed,
                      const std::vector<MappingFolders>& iMapping, bool iKeepFileTree,
                      const VELBatchContext& iContext, bool iHostSaves) {
  WorkFacts facts;
  facts.documents.reserve(iDocuments.size());
  for (std::size_t i = 0; i < iDocuments.size(); ++i)
    facts.documents.push_back(iDocuments.WithoutDisplay(i).id);
  facts.listed.reserve(static_cast<std::size_t>(iListed.Size()));
  for (int i = 1; i <= iListed.Size(); ++i) facts.listed.push_back(Utf8(iListed[i]));
  facts.mapping = iMapping;
  facts.keepFileTree = iKeepFileTree;
  if (facts.keepFileTree) {
    std::set<std::string> seen;
    for (const MappingFolders& line : iMapping)
      if (!line.in.empty() && seen.insert(line.out).second && ExpectCreated(line.out))
        facts.expectedFolders.push_back(line.out);
  }
  facts.hostSaves = iHostSaves;
  facts.fallbackFolder = Utf8(iContext.GetMappingDirectory("\\ PLMBATCH \\"));
  facts.defaultFolder = Utf8(iContext.GetMappingDirectory("\\ DEFAULT \\"));
  return facts;
}

bool ExpectCreated(const std::string& iFolder) {
  // The levels as the provider walks them: the root's backslashes kept, the drive and the first folder
  // under it taken to exist, each further one created when it is missing.
  const std::size_t start = iFolder.find_first_not_of('\\');
  if (start == std::string::npos) return true;
  std::vector<std::size_t> ends;  // where each level's path ends
  for (std::size_t at = start; at < iFolder.size();) {
    std::size_t next = iFolder.find('\\', at);
    if (next == std::string::npos) next = iFolder.size();
    if (next > at) ends.push_back(next);
    at = next + 1;
  }
  for (std::size_t level = 2; level < ends.size(); ++level) {
    velos::EntryInfo info;
    if (!velos::GetEntryInfo(iFolder.substr(0, ends[level]), info, velos::AccessChecks::None).ok())
      return false;
    if (info.kind == velos::EntryKind::Directory) continue;
    if (info.kind != velos::EntryKind::None) return false;
    velos::EntryInfo parent;
    return velos::GetEntryInfo(iFolder.substr(0, ends[level - 1]), parent, velos::AccessChecks::Write).ok() &&
           parent.kind == velos::EntryKind::Directory && parent.callerWritable;
  }
  return true;
}

bool SaveInWorkers(const WorkPlan& iPlan, const WorkerCalls& iCalls, std::string& oError) {
  std::size_t total = 0;
  for (const auto& documents : iPlan.documentsOf) total += documents.size();
  std::vector<bool> done(total, false);

  // A worker starts with a copy of what the parent has not written yet: nothing, so that no line is twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  velos::WorkerGroup group;
  std::vector<std::size_t> byParent;  // the workers that could not be started
  for (std::size_t worker = 0; worker < iPlan.documentsOf.size(); ++worker) {
    const std::vector<std::size_t>& documents = iPlan.documentsOf[worker];
    const velos::Status started = group.Start([&](const velos::WorkerGroup::Send& iSend) {
      for (const std::size_t index : documents) {
        if (iCalls.stopRequested && iCalls.stopRequested()) break;
        if (!iSend(EncodeResult(index, iCalls.save(index)))) return 1;
      }
      return 0;
    });
    if (!started.ok()) byParent.push_back(worker);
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
  for (std::size_t worker = 0; worker < codes.size() && error.empty() && !stopped; ++worker) {
    std::size_t missing = 0;
    for (const std::size_t index : iPlan.documentsOf[worker]) missing += done[index] ? 0 : 1;
    if (missing > 0 || codes[worker] != 0)
      error = HostText("Error.Worker",
                       {std::to_string(worker + 1), std::to_string(codes[worker]), std::to_string(missing)});
  }
  oError = error;
  return error.empty();
}

std::string EncodeResult(std::size_t iIndex, const DocumentResult& iDocument) {
  Writer w;
  w.Number(iIndex);
  w.Number(iDocument.modified);
  w.Number(iDocument.opened);
  w.Signed(iDocument.openResult);
  w.Signed(iDocument.openCode);
  w.Text(iDocument.openReport);
  w.Number(iDocument.saveAttempted);
  w.Signed(iDocument.saveResult);
  w.Signed(iDocument.saveCode);
  w.Text(iDocument.saveReport);
  w.Number(iDocument.messages.size());
  for (const MessageRecord& m : iDocument.messages) {
    w.Signed(m.number);
    w.Text(m.parameter);
    w.Text(m.text);
  }
  w.Number(iDocument.target.has_value());
  w.Text(iDocument.target.value_or(""));
  w.Text(iDocument.copyFailure);
  w.Number(static_cast<std::uint64_t>(iDocument.outcome));
  w.Number(iDocument.backUps.size());
  for (const std::string& backUp : iDocument.backUps) w.Text(backUp);
  w.Signed(iDocument.mappingLine);
  w.Number(iDocument.mappingKnown);
  w.Number(iDocument.fallback);
  return w.Take();
}

bool DecodeResult(const std::string& iBytes, std::size_t& oIndex, DocumentResult& oDocument) {
  Reader r(iBytes);
  DocumentResult d;
  std::uint64_t index = 0, messages = 0, outcome = 0;
  bool hasTarget = false;
  std::string target;
  if (!r.Number(index) || !r.Flag(d.modified) || !r.Flag(d.opened) || !r.Signed(d.openResult) ||
      !r.Signed(d.openCode) || !r.Text(d.openReport) || !r.Flag(d.saveAttempted) || !r.Signed(d.saveResult) ||
      !r.Signed(d.saveCode) || !r.Text(d.saveReport) || !r.Number(messages) || messages > iBytes.size())
    return false;
  for (std::uint64_t i = 0; i < messages; ++i) {
    MessageRecord m;
    if (!r.Signed(m.number) || !r.Text(m.parameter) || !r.Text(m.text)) return false;
    d.messages.push_back(std::move(m));
  }
  std::uint64_t backUps = 0;
  if (!r.Flag(hasTarget) || !r.Text(target) || !r.Text(d.copyFailure) || !r.Number(outcome) ||
      outcome > static_cast<std::uint64_t>(SaveOutcome::Failed) || !r.Number(backUps) ||
      backUps > iBytes.size())
    return false;
  d.backUps.resize(static_cast<std::size_t>(backUps));
  for (std::string& backUp : d.backUps)
    if (!r.Text(backUp)) return false;
  if (!r.Signed(d.mappingLine) || !r.Flag(d.mappingKnown) || !r.Flag(d.fallback) || !r.AtEnd()) return false;
  if (hasTarget) d.target = target;
  d.outcome = static_cast<SaveOutcome>(outcome);
  oIndex = static_cast<std::size_t>(index);
  oDocument = std::move(d);
  return true;
}

}  // namespace plmbatch
