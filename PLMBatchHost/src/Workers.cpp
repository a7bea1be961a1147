/*
 * Runs the shares of a batch in worker processes and brings their outcomes back as bytes. Writer
 * and Reader mirror each other, and results and news pass through one field walk for both, so the
 * order of the visits is the wire format. RunWorkers starts the workers, can run unstarted shares
 * in the parent, takes in messages until all have ended and then collects the exit codes.
 * SaveInWorkers builds on it and ticks off each document as its result arrives, so that what is
 * missing can be laid to its worker. The decoders fill locals and touch their outputs only on
 * success.
 */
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

constexpr int kStoppedOnRequest = kWorkerStoppedOnRequest;
constexpr int kNotStarted = -1;  // the code of a worker that could not be started

// A result on the wire: numbers as 64-bit little-endian words, texts and lists as their length and items.
class Writer {
 public:
  // Built with shifts, so the bytes do not depend on the machine's own order: 258 becomes 02 01
  // and six zero bytes.
  void Number(std::uint64_t iValue) {
    for (int i = 0; i < 8; ++i) _bytes.push_back(static_cast<char>((iValue >> (8 * i)) & 0xFF));
  }
  // The field name is not sent, here or in the other overloads: a reader can tell fields apart
  // only by their order.
  void operator()(const char*, bool iValue) { Number(iValue ? 1 : 0); }
  // Widened with its sign, so -1 goes out as eight FF bytes and reads back as -1.
  void operator()(const char*, int iValue) { Number(static_cast<std::uint64_t>(std::int64_t{iValue})); }
  void operator()(const char*, PLMBatchSaveStatus iValue) { Number(static_cast<std::uint64_t>(iValue)); }
  void operator()(const char*, const std::string& iText) {
    Number(iText.size());
    _bytes += iText;
  }
  // The flag keeps an absent text apart from an empty one: absent is the word 0, empty is the word
  // 1 followed by the length 0.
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
  void operator()(const char* iName, const NotificationRecord& iNotification) {
    (*this)(iName, iNotification.name);
    (*this)(iName, iNotification.code);
    (*this)(iName, iNotification.texts);
  }
  template <class Item>
  void operator()(const char* iName, const std::vector<Item>& iItems) {
    Number(iItems.size());
    for (const Item& item : iItems) (*this)(iName, item);
  }
  // Moves the bytes out, so a Writer serves for one message.
  std::string Take() { return std::move(_bytes); }

 private:
  std::string _bytes;
};

// Reads what Writer wrote; once a field does not read, ok() stays false.
class Reader {
 public:
  // Only a reference is kept: the bytes must outlive the Reader.
  explicit Reader(const std::string& iBytes) : _bytes(iBytes) {}
  bool Number(std::uint64_t& oValue) {
    // _at never passes the end, so the subtraction cannot wrap. After one failure nothing more is
    // read and _at stays put, which lets callers read many fields and check ok() once.
    if (!_ok || _bytes.size() - _at < 8) return _ok = false;
    oValue = 0;
    for (int i = 0; i < 8; ++i)
      oValue |= static_cast<std::uint64_t>(static_cast<unsigned char>(_bytes[_at + i])) << (8 * i);
    _at += 8;
    return true;
  }
  void operator()(const char*, bool& oValue) {
    std::uint64_t raw = 0;
    // Any word but 0 or 1 is refused, as a sign that the bytes are out of step with the fields.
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
    // Unchanged is taken as the highest value; a status added above it would be refused here
    // unless this bound moves too.
    if (Number(raw) && raw > static_cast<std::uint64_t>(PLMBatchSaveStatus::Unchanged)) _ok = false;
    oValue = static_cast<PLMBatchSaveStatus>(raw);
  }
  void operator()(const char*, std::string& oText) {
    std::uint64_t length = 0;
    // The length is compared with the bytes left, not added to _at, so a huge length cannot
    // overflow the check.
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
  void operator()(const char* iName, NotificationRecord& oNotification) {
    (*this)(iName, oNotification.name);
    (*this)(iName, oNotification.code);
    (*this)(iName, oNotification.texts);
  }
  // A count no larger than the bytes left (every item takes one at least), then the items.
  template <class Item>
  void operator()(const char* iName, std::vector<Item>& oItems) {
    std::uint64_t count = 0;
    // Checked before the resize, so that a damaged count cannot ask for memory out of proportion
    // to the message.
    if (!Number(count) || count > _bytes.size() - _at) {
      _ok = false;
      return;
    }
    oItems.resize(static_cast<std::size_t>(count));
    // If an item fails, the loop still runs to its end, but the remaining items read nothing.
    for (Item& item : oItems) (*this)(iName, item);
  }
  bool ok() const { return _ok; }
  // Bytes left over after the last field mean another layout, so the decoders refuse them as they
  // do a short message.
  bool AtEnd() const { return _at == _bytes.size(); }

 private:
  const std::string& _bytes;
  std::size_t _at = 0;
  bool _ok = true;
};

}  // namespace

// The two special codes are told first. Above 128 the code stands for a signal, so 137 is reported
// as signal 9; any other code is given as it is. Workers are numbered from 1 in the text.
std::string WhyWorkerLost(std::size_t iWorker, int iCode, std::size_t iMissing) {
  const std::string worker = std::to_string(iWorker + 1), missing = std::to_string(iMissing);
  if (iCode == kStoppedOnRequest) return HostText("Error.WorkerStopped", {worker, missing});
  if (iCode == kNotStarted) return HostText("Error.WorkerNotStarted", {worker, missing});
  if (iCode > 128) return HostText("Error.WorkerKilled", {worker, std::to_string(iCode - 128), missing});
  return HostText("Error.Worker", {worker, std::to_string(iCode), missing});
}

void RunWorkers(std::size_t iCount, const WorkerBody& iBody, const WorkerMessage& iMessage,
                const std::function<bool()>& iStopRequested, bool iParentRunsTheRest,
                std::vector<int>& oCodes, std::string& oError, const WorkerProgram* iProgram) {
  oCodes.assign(iCount, 0);
  // A worker starts with a copy of what the parent has not written yet: nothing, so that no line is twice.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  velos::WorkerGroup group;
  // The group numbers its workers in start order, not by share: if share 1 of three cannot start,
  // started is {0, 2} and the group's worker 1 is share 2. Events and exit codes must be mapped
  // back through it.
  std::vector<std::size_t> started, byParent;  // the workers started (in start order) and the others
  for (std::size_t worker = 0; worker < iCount; ++worker) {
    const velos::Status status =
        iProgram != nullptr
            ? group.StartProgram(iProgram->arguments, iProgram->inputOf(worker))
            : group.Start([&](const velos::WorkerGroup::Send& iSend) { return iBody(worker, iSend); });
    (status.ok() ? started : byParent).push_back(worker);
  }
  // Only the first bad message is kept as the error; messages after it are still taken in, so good
  // results are not lost.
  const auto received = [&](std::size_t iWorker, const std::string& iBytes) {
    if (!iMessage(iWorker, iBytes) && oError.empty())
      oError = HostText("Error.WorkerResult", {std::to_string(iWorker + 1)});
  };
  // The parent's own shares: run while the workers wait on their full pipes, if they fill them.
  for (const std::size_t worker : byParent) {
    if (!iParentRunsTheRest) {
      oCodes[worker] = kNotStarted;
      continue;
    }
    // The parent's outcomes take the same path as a worker's message, bytes included. The answer
    // is true even for a message that was refused, so the body goes on with its share.
    oCodes[worker] = iBody(worker, [&](std::string_view iBytes) {
      received(worker, std::string(iBytes));
      return true;
    });
  }
  bool forwarded = false;
  for (;;) {
    velos::WorkerGroup::Event event;
    const velos::Status status = group.Next(event);
    if (!status.ok()) {
      if (oError.empty()) oError = status.message;
      break;
    }
    if (event.kind == velos::WorkerGroup::Event::Kind::AllEnded) break;
    // Signalled once only. The loop then carries on, because workers finish their current item and
    // those last results must still be received.
    if (!forwarded && iStopRequested && iStopRequested()) {
      group.Signal(velos::kTerminationRequest);
      forwarded = true;
    }
    if (event.kind == velos::WorkerGroup::Event::Kind::Message)
      received(started[static_cast<std::size_t>(event.worker)], event.message);
  }
  std::vector<int> codes;
  // Done even when Next failed, so that the workers are waited for in either case; the earlier
  // error is kept over this one.
  const velos::Status waited = group.WaitAll(codes);
  if (oError.empty() && !waited.ok()) oError = waited.message;
  // Codes come in start order and are put back at their shares. Shares the parent ran keep the
  // code set above.
  for (std::size_t k = 0; k < codes.size() && k < started.size(); ++k) oCodes[started[k]] = codes[k];
}

bool SaveInWorkers(const WorkPlan& iPlan, const WorkerCalls& iCalls, std::string& oError) {
  std::size_t total = 0;
  for (const auto& documents : iPlan.documentsOf) total += documents.size();
  // Indexed by document, so the plan must hold each index from 0 to total - 1 exactly once, as
  // PlanWork and OneWorker make it.
  std::vector<bool> done(total, false);
  // Runs in a worker, or in the parent for a share that could not be started. It leaves done
  // alone: a worker's copy would not reach the parent, which marks documents from the messages
  // instead.
  const auto body = [&](std::size_t iWorker, const velos::WorkerGroup::Send& iSend) {
    for (const std::size_t index : iPlan.documentsOf[iWorker]) {
      // Asked before each document, so a save that has begun is finished and its result sent.
      if (iCalls.stopRequested && iCalls.stopRequested()) return kStoppedOnRequest;
      if (!iSend(EncodeResult(index, iCalls.save(index)))) return 1;
    }
    return 0;
  };
  const auto message = [&](std::size_t, const std::string& iBytes) {
    std::size_t index = 0;
    DocumentResult document;
    // A second result for one document is refused like unreadable bytes, so saved is called at
    // most once for each.
    if (!DecodeResult(iBytes, index, document) || index >= done.size() || done[index]) return false;
    done[index] = true;
    iCalls.saved(index, document);
    return true;
  };
  std::vector<int> codes;
  std::string error;
  RunWorkers(iPlan.documentsOf.size(), body, message, iCalls.stopRequested, true, codes, error);
  // After a stop request missing documents are expected and no worker is blamed, but an error from
  // RunWorkers itself still makes the answer false.
  const bool stopped = iCalls.stopRequested && iCalls.stopRequested();
  for (std::size_t worker = 0; worker < codes.size() && !stopped; ++worker) {
    std::size_t missing = 0;
    for (const std::size_t index : iPlan.documentsOf[worker]) missing += done[index] ? 0 : 1;
    // A non-zero code is reported even when every result arrived, with 0 missing.
    if (missing > 0 || codes[worker] != 0)
      error += (error.empty() ? "" : "; ") + WhyWorkerLost(worker, codes[worker], missing);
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
  // The answer is not checked here, since a failure stays in ok() until the check below.
  r.Number(index);
  ForEachResultField(d, r);
  if (!r.ok() || !r.AtEnd()) return false;
  oIndex = static_cast<std::size_t>(index);
  oDocument = std::move(d);
  return true;
}

namespace {

// Each field of a candidate's admission, for the wire.
template <class Candidate, class Visitor>
void ForEachCandidateField(Candidate& ioCandidate, Visitor&& iVisit) {
  // The candidate is const when written and not when read, so one list serves both ways. A field
  // added, dropped or moved here changes the wire for both sides at once.
  iVisit("path", ioCandidate.path);
  iVisit("converted", ioCandidate.converted);
  iVisit("display", ioCandidate.display);
  iVisit("verdict", ioCandidate.verdict);
  iVisit("message", ioCandidate.message);
  iVisit("reason", ioCandidate.reason);
  iVisit("source", ioCandidate.source);
}

// Each field of a worker's news after its kind and index, which say which fields follow.
template <class News, class Visitor>
void ForEachNewsField(News& ioNews, Visitor& iVisit) {
  // When decoding, kind must already be set in ioNews, as it picks the fields to read.
  switch (ioNews.kind) {
    case WorkerNews::Kind::Candidate:
      ForEachCandidateField(ioNews.candidate, iVisit);
      break;
    case WorkerNews::Kind::Document:
      // The id goes along because the index of this news is the candidate's, and the field walk of
      // a result leaves the id out.
      iVisit("id", ioNews.document.id);
      ForEachResultField(ioNews.document, iVisit);
      break;
    // No fields: the count of opened documents travels as the index.
    case WorkerNews::Kind::Opened:
      break;
    case WorkerNews::Kind::End:
      iVisit("notifications", ioNews.notifications);
      iVisit("hasReturnCode", ioNews.hasReturnCode);
      iVisit("returnCode", ioNews.returnCode);
      iVisit("returnMessage", ioNews.returnMessage);
      break;
  }
}

}  // namespace

std::string EncodeNews(const WorkerNews& iNews) {
  Writer w;
  w.Number(static_cast<std::uint64_t>(iNews.kind));
  w.Number(iNews.index);
  ForEachNewsField(iNews, w);
  return w.Take();
}

bool DecodeNews(const std::string& iBytes, WorkerNews& oNews) {
  Reader r(iBytes);
  std::uint64_t kind = 0, index = 0;
  WorkerNews news;
  // The kind is checked before it is cast, with End taken as the highest value.
  if (!r.Number(kind) || kind > static_cast<std::uint64_t>(WorkerNews::Kind::End) || !r.Number(index))
    return false;
  news.kind = static_cast<WorkerNews::Kind>(kind);
  news.index = static_cast<std::size_t>(index);
  ForEachNewsField(news, r);
  if (!r.ok() || !r.AtEnd()) return false;
  oNews = std::move(news);
  return true;
}

// Only the candidates of the share are written, each after its position. Positions must rise
// strictly, or DecodeShare refuses the bytes.
std::string EncodeShare(const std::vector<Candidate>& iCandidates, const std::vector<std::size_t>& iShare) {
  Writer w;
  w.Number(iCandidates.size());
  w.Number(iShare.size());
  for (const std::size_t at : iShare) {
    const Candidate& c = iCandidates[at];
    w.Number(at);
    w("written", c.written);
    w("path", c.path);
    w("modified", static_cast<int>(c.modified));
    w("refusal", c.refusal);
  }
  return w.Take();
}

bool DecodeShare(const std::string& iBytes, std::vector<Candidate>& oCandidates,
                 std::vector<std::size_t>& oShare) {
  Reader r(iBytes);
  std::uint64_t count = 0, shared = 0;
  // The parent's own bytes, read with care all the same: no count is taken that they cannot hold.
  if (!r.Number(count) || !r.Number(shared) || shared > count || shared > iBytes.size() ||
      count > (std::uint64_t{1} << 28))
    return false;
  // Sized for the whole batch, so that a position means the same here as in the parent. The bytes
  // hold only the share and cannot bound this count, hence the fixed limit of 2^28 above.
  std::vector<Candidate> candidates(static_cast<std::size_t>(count));
  std::vector<std::size_t> share;
  for (std::uint64_t k = 0; k < shared && r.ok(); ++k) {
    std::uint64_t at = 0;
    int modified = 0;
    // Rising positions rule out duplicates: with a count of 4, {0, 3} passes while {3, 3} and {3,
    // 0} do not.
    if (!r.Number(at) || at >= count || (!share.empty() && at <= share.back())) return false;
    Candidate& c = candidates[static_cast<std::size_t>(at)];
    r("written", c.written);
    r("path", c.path);
    r("modified", modified);
    r("refusal", c.refusal);
    // Checked before the cast, with Auto taken as the highest value. A failed read leaves 0 here,
    // which passes, and is caught by ok() after the loop.
    if (modified < 0 || modified > static_cast<int>(Modified::Auto)) return false;
    c.modified = static_cast<Modified>(modified);
    share.push_back(static_cast<std::size_t>(at));
  }
  // The loop also ends early on a failed read, so this check is what tells a whole share from a
  // broken one.
  if (!r.ok() || !r.AtEnd()) return false;
  oCandidates = std::move(candidates);
  oShare = std::move(share);
  return true;
}

}  // namespace plmbatch
