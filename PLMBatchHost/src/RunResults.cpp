/*
 * Packs each candidate or document result into a fixed-size record whose texts are references into
 * a TextPool, and rebuilds the full value when an entry is read. On the way in, AddOnce looks for
 * the same text among a few references its caller names, and Pack appends a document's messages,
 * back-ups and folders to shared lists, keeping a start and a count for each. On the way out,
 * WithoutDisplay follows those references and ranges, and Display makes or fetches the display
 * form. Update appends fresh lists for an old entry, so list order need not follow record order;
 * Truncate allows for that.
 */
#include "RunResults.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "HostPaths.h"

namespace plmbatch {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// The text of iText, reusing a reference already made for the same text.
template <class Refs>
TextPool::Ref AddOnce(TextPool& ioPool, std::string_view iText, const Refs& iKnown) {
  // Looks through iKnown alone, not the whole pool, so the cost stays small and a repeat elsewhere
  // is stored again. Unset references have length 0 and are passed over.
  for (const TextPool::Ref& known : iKnown)
    if (known.length != 0 && ioPool.View(known) == iText) return known;
  return ioPool.Add(iText);
}

}  // namespace

// An empty targetReal means the native form is already the real one, so it is made again from the
// target here.
std::string RealTargetOf(const SaveRecord& iSave) {
  if (!iSave.target) return "";
  return iSave.targetReal.empty() ? ForDisplay(*iSave.target) : iSave.targetReal;
}

TextPool::Ref TextPool::Add(std::string_view iText) {
  if (iText.empty()) return {};
  // Above 16384 bytes a text counts as long. A small text that does not fit therefore leaves less
  // than a quarter of a block unused.
  if (iText.size() > kBlockSize / 4) {
    // A long text gets a block of its own; small texts go on filling the current one.
    _blocks.push_back(std::make_unique<char[]>(iText.size()));
    std::memcpy(_blocks.back().get(), iText.data(), iText.size());
    // _current and _used stay as they were, so the next small text still goes to the block it
    // would have gone to.
    return {static_cast<std::uint32_t>(_blocks.size() - 1), 0, static_cast<std::uint32_t>(iText.size())};
  }
  // _started is needed because _current is 0 before any small-text block exists, and block 0 may
  // already belong to a long text. With 65000 bytes used, a text of 600 would end at 65600, past
  // 65536, so a new block is begun.
  if (!_started || _used + iText.size() > kBlockSize) {
    _blocks.push_back(std::make_unique<char[]>(kBlockSize));
    _current = _blocks.size() - 1;
    _used = 0;
    _started = true;
  }
  std::memcpy(_blocks[_current].get() + _used, iText.data(), iText.size());
  // Taken before _used grows, since the offset is where the text starts.
  const Ref ref{static_cast<std::uint32_t>(_current), static_cast<std::uint32_t>(_used),
                static_cast<std::uint32_t>(iText.size())};
  _used += iText.size();
  return ref;
}

// The view stays good while the pool lives: growth of _blocks moves the pointers, not the
// characters. An empty text names no block, so it is answered before _blocks is indexed.
std::string_view TextPool::View(Ref iRef) const {
  if (iRef.length == 0) return {};
  return {_blocks[iRef.block].get() + iRef.offset, iRef.length};
}

void CandidateResults::push_back(const CandidateResult& iCandidate) {
  Record record;
  record.path = _texts.Add(iCandidate.path);
  record.converted = AddOnce(_texts, iCandidate.converted, std::array<TextPool::Ref, 1>{record.path});
  // The display is dropped only when ForDisplay gives exactly the same text now; otherwise it is
  // stored, since reading could not make it again.
  record.displayFromDrives =
      !iCandidate.converted.empty() && iCandidate.display == ForDisplay(iCandidate.converted);
  if (!record.displayFromDrives)
    record.display = AddOnce(_texts, iCandidate.display, std::array<TextPool::Ref, 1>{record.path});
  record.message = _texts.Add(iCandidate.message);
  // Shared only when the reason is the whole message; a reason that is one part of a longer
  // message is stored on its own.
  record.reason = AddOnce(_texts, iCandidate.reason, std::array<TextPool::Ref, 1>{record.message});
  record.verdict = iCandidate.verdict;
  _records.push_back(record);
}

CandidateResult CandidateResults::operator[](std::size_t iIndex) const {
  const Record& record = _records[iIndex];
  CandidateResult candidate;
  candidate.path = _texts.View(record.path);
  candidate.converted = _texts.View(record.converted);
  // Uses candidate.converted, so that field has to be filled first.
  candidate.display =
      record.displayFromDrives ? ForDisplay(candidate.converted) : std::string(_texts.View(record.display));
  candidate.verdict = record.verdict;
  candidate.message = _texts.View(record.message);
  candidate.reason = _texts.View(record.reason);
  return candidate;
}

void DocumentResults::push_back(const DocumentResult& iDocument) {
  Record record = Pack(iDocument, nullptr);
  record.id = _texts.Add(iDocument.id);
  record.displayFromDrives = !iDocument.id.empty() && iDocument.display == ForDisplay(iDocument.id);
  if (!record.displayFromDrives)
    record.display = AddOnce(_texts, iDocument.display, std::array<TextPool::Ref, 1>{record.id});
  // Before the push, size() is the index the new entry will get.
  KeepPlanned(_records.size(), iDocument);
  _records.push_back(record);
}

void DocumentResults::PushWithDrivesDisplay(const DocumentResult& iDocument) {
  Record record = Pack(iDocument, nullptr);
  record.id = _texts.Add(iDocument.id);
  record.displayFromDrives = true;
  KeepPlanned(_records.size(), iDocument);
  _records.push_back(record);
}

void DocumentResults::Update(std::size_t iIndex, const DocumentResult& iDocument) {
  // The old record is read through a pointer into _records; Pack adds to the other lists but not
  // to this one, so the pointer holds.
  Record record = Pack(iDocument, &_records[iIndex]);
  record.id = _records[iIndex].id;
  record.display = _records[iIndex].display;
  record.displayFromDrives = _records[iIndex].displayFromDrives;
  _records[iIndex] = record;
  KeepPlanned(iIndex, iDocument);
}

// Texts of the dropped entries stay in the pool; records, planned places and list tails go.
void DocumentResults::Truncate(std::size_t iCount) {
  if (iCount >= _records.size()) return;
  _records.resize(iCount);
  for (auto at = _planned.begin(); at != _planned.end();)
    at = at->first >= iCount ? _planned.erase(at) : std::next(at);
  // The last kept record need not have the furthest list. Three entries with one message each use
  // places 0, 1 and 2; an Update of entry 0 puts its message at 3, so Truncate(1) must keep four
  // messages.
  std::uint32_t messages = 0, backUps = 0, folders = 0;  // the ends of the kept records' lists
  for (const Record& record : _records) {
    messages = std::max(messages, record.firstMessage + record.messageCount);
    backUps = std::max(backUps, record.firstBackUp + record.backUpCount);
    folders = std::max(folders, record.firstFolder + record.folderCount);
  }
  _messages.resize(messages);
  _backUps.resize(backUps);
  _backUpFacts.resize(backUps);
  _folders.resize(folders);
}

void DocumentResults::KeepPlanned(std::size_t iIndex, const DocumentResult& iDocument) {
  // Erased first, so an entry that was lost and is then updated with a known result keeps no stale
  // plan.
  _planned.erase(iIndex);
  if (iDocument.lost)
    _planned[iIndex] = {_texts.Add(iDocument.plannedFolder), _texts.Add(iDocument.plannedName)};
}

DocumentResults::Record DocumentResults::Pack(const DocumentResult& iDocument, const Record* iBefore) {
  // Texts an earlier form of the record holds already are not stored again.
  std::array<TextPool::Ref, 4> before{};
  if (iBefore) before = {iBefore->id, iBefore->display, iBefore->openReport, iBefore->reason};
  Record record;
  record.modified = iDocument.modified;
  record.skipUnchanged = iDocument.skipUnchanged;
  record.opened = iDocument.opened;
  record.openResult = iDocument.openResult;
  record.openCode = iDocument.openCode;
  record.openReport = AddOnce(_texts, iDocument.openReport, before);
  record.saveAttempted = iDocument.saveAttempted;
  record.saveResult = iDocument.saveResult;
  record.saveCode = iDocument.saveCode;
  // The start is noted before the messages are appended, which keeps one document's messages in an
  // unbroken run.
  record.firstMessage = static_cast<std::uint32_t>(_messages.size());
  record.messageCount = static_cast<std::uint32_t>(iDocument.messages.size());
  std::vector<TextPool::Ref> texts, parameters;  // this document's, which its report and target often repeat
  for (const MessageRecord& m : iDocument.messages) {
    Message message;
    message.number = m.number;
    message.parameter = AddOnce(_texts, m.parameter, parameters);
    message.text = AddOnce(_texts, m.text, texts);
    parameters.push_back(message.parameter);
    texts.push_back(message.text);
    _messages.push_back(message);
  }
  record.saveReport = AddOnce(_texts, iDocument.saveReport, texts);
  const SaveRecord& save = iDocument.save;
  record.status = save.status;
  record.code = save.code;
  // Kept apart from the reference, because no target and an empty target both give length 0.
  record.hasTarget = save.target.has_value();
  if (record.hasTarget) record.target = AddOnce(_texts, *save.target, parameters);
  record.targetReal = _texts.Add(save.targetReal);
  record.firstBackUp = static_cast<std::uint32_t>(_backUps.size());
  record.backUpCount = static_cast<std::uint32_t>(save.backUps.size());
  for (std::size_t b = 0; b < save.backUps.size(); ++b) {
    _backUps.push_back(_texts.Add(save.backUps[b]));
    // Missing facts are filled with default ones so that one index serves both lists: three
    // back-ups with one fact come back with three facts.
    _backUpFacts.push_back(b < save.backUpFacts.size() ? save.backUpFacts[b] : PLMBatchFileFacts{});
  }
  record.keptReplaced = save.keptReplaced;
  record.written = save.written;
  record.firstFolder = static_cast<std::uint32_t>(_folders.size());
  record.folderCount = static_cast<std::uint32_t>(save.foldersMade.size());
  for (const std::string& folder : save.foldersMade) _folders.push_back(_texts.Add(folder));
  record.placed = save.placed;
  record.mappingLine = save.mappingLine;
  record.fallback = save.fallback;
  record.reason = AddOnce(_texts, save.reason, before);
  record.conflict = iDocument.conflict;
  record.lost = iDocument.lost;
  return record;
}

DocumentResult DocumentResults::operator[](std::size_t iIndex) const {
  DocumentResult document = WithoutDisplay(iIndex);
  document.display = Display(iIndex);
  return document;
}

std::string DocumentResults::Display(std::size_t iIndex) const {
  const Record& record = _records[iIndex];
  return record.displayFromDrives ? ForDisplay(std::string(_texts.View(record.id)))
                                  : std::string(_texts.View(record.display));
}

// Skips ForDisplay and the copy of a stored display; operator[] adds the display afterwards.
DocumentResult DocumentResults::WithoutDisplay(std::size_t iIndex) const {
  const Record& record = _records[iIndex];
  DocumentResult document;
  document.id = _texts.View(record.id);
  document.modified = record.modified;
  document.skipUnchanged = record.skipUnchanged;
  document.opened = record.opened;
  document.openResult = record.openResult;
  document.openCode = record.openCode;
  document.openReport = _texts.View(record.openReport);
  document.saveAttempted = record.saveAttempted;
  document.saveResult = record.saveResult;
  document.saveCode = record.saveCode;
  document.messages.reserve(record.messageCount);
  for (std::uint32_t i = 0; i < record.messageCount; ++i) {
    const Message& message = _messages[record.firstMessage + i];
    document.messages.push_back({message.number, std::string(_texts.View(message.parameter)),
                                 std::string(_texts.View(message.text))});
  }
  document.saveReport = _texts.View(record.saveReport);
  SaveRecord& save = document.save;
  save.status = record.status;
  save.code = record.code;
  if (record.hasTarget) save.target = std::string(_texts.View(record.target));
  save.targetReal = _texts.View(record.targetReal);
  for (std::uint32_t i = 0; i < record.backUpCount; ++i) {
    save.backUps.emplace_back(_texts.View(_backUps[record.firstBackUp + i]));
    save.backUpFacts.push_back(_backUpFacts[record.firstBackUp + i]);
  }
  save.keptReplaced = record.keptReplaced;
  save.written = record.written;
  for (std::uint32_t i = 0; i < record.folderCount; ++i)
    save.foldersMade.emplace_back(_texts.View(_folders[record.firstFolder + i]));
  save.placed = record.placed;
  save.mappingLine = record.mappingLine;
  save.fallback = record.fallback;
  save.reason = _texts.View(record.reason);
  document.conflict = record.conflict;
  document.lost = record.lost;
  if (const auto planned = _planned.find(iIndex); record.lost && planned != _planned.end()) {
    document.plannedFolder = _texts.View(planned->second.first);
    document.plannedName = _texts.View(planned->second.second);
  }
  return document;
}

}  // namespace plmbatch
