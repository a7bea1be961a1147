// The per-candidate and per-document results of a run, kept packed: a batch of many documents holds, for
// each, a small fixed record and its texts in a pool of large blocks, each text once, and a display form
// only where it is not the one the host's drives give. Reading an entry gives it back whole, as a value;
// read a run's results while the host's drives are those it ran with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "PLMBatchSaveRecord.h"
#include "VELTypes.h"

namespace plmbatch {

struct MessageRecord {
  int number = 0;
  std::string parameter;
  std::string text;
};

struct CandidateResult {
  std::string path;       // as the batch gave it
  std::string converted;  // as the provider wrote it back (canonical Windows form)
  std::string display;    // the form a person recognises
  int verdict = 0;        // 0 accepted, else the refusal's message number
  std::string message;    // the report text the refusal added (or the host's reason)
  std::string reason;     // the one message of that text that says why (or the host's reason)
  // An accepted one's file as it was admitted, before any save of the run: for the run's identity, which
  // takes it as the candidate is told (not kept in the packed results).
  PLMBatchFileFacts source;
};

// What a document's save did: the output provider's record of it (PLMBatchSaveRecord), as the host keeps it.
struct SaveRecord {
  PLMBatchSaveStatus status = PLMBatchSaveStatus::None;
  int code = 0;                       // the message number of a failure (74, 79, 81), else 0
  std::optional<std::string> target;  // the output path (Windows form), when the save got one
  // The target's real form (velos::RealPath: links and drive letters followed), by which two documents are
  // found to write one file; kept only where it is not the target's native form.
  std::string targetReal;
  std::vector<std::string> backUps;            // every back-up the save made (Windows paths), in order
  std::vector<PLMBatchFileFacts> backUpFacts;  // what each holds, where it is a copy of a file that stays
  int keptReplaced = -1;                       // the back-up that holds the file the copy replaced
  PLMBatchFileFacts written;                   // what the copy left at the target
  std::vector<std::string> foldersMade;        // the levels made for it (Windows paths), outermost first
  bool placed = false;    // the mapping lines placed the document (mappingLine, fallback)
  int mappingLine = 0;    // the chosen Directory_mapping line (1-based), 0 for none
  bool fallback = false;  // a later line for the document's folder was passed over
  std::string reason;     // why a copy or back-up failed, as the system said it (79)
};

// The real form of the save's target (whatever names lead to its folder): the file it is, as conflicts are
// told; "" when the save got no target.
std::string RealTargetOf(const SaveRecord& iSave);

// The document's file took the target's name (new or replacing a present file).
inline bool IsWritten(PLMBatchSaveStatus iStatus) {
  return iStatus == PLMBatchSaveStatus::Written || iStatus == PLMBatchSaveStatus::Replaced;
}

// Each field of a save record with its name, for the code that carries records whole.
template <class Record, class Visitor>
void ForEachSaveField(Record& ioRecord, Visitor&& iVisit) {
  iVisit("status", ioRecord.status);
  iVisit("code", ioRecord.code);
  iVisit("target", ioRecord.target);
  iVisit("targetReal", ioRecord.targetReal);
  iVisit("backups", ioRecord.backUps);
  iVisit("backupFacts", ioRecord.backUpFacts);
  iVisit("keptReplaced", ioRecord.keptReplaced);
  iVisit("written", ioRecord.written);
  iVisit("foldersMade", ioRecord.foldersMade);
  iVisit("placed", ioRecord.placed);
  iVisit("mappingLine", ioRecord.mappingLine);
  iVisit("fallback", ioRecord.fallback);
  iVisit("reason", ioRecord.reason);
}

struct DocumentResult {
  std::string id;       // identifier text
  std::string display;  // native form
  bool modified = true;
  bool skipUnchanged = false;  // modified="auto": not saved when its target holds it already
  bool opened = false;
  HRESULT openResult = S_OK;
  int openCode = 0;
  std::string openReport;
  bool saveAttempted = false;
  HRESULT saveResult = S_OK;
  int saveCode = 0;
  std::string saveReport;
  std::vector<MessageRecord> messages;  // the catalog messages of its save, as the user reads them
  SaveRecord save;
  bool conflict = false;  // an earlier document of the batch wrote this target
  // The worker that was to save it ended before it told what it did: whether its target was written is
  // unknown. The plan gave it a receiving folder (real form) and, where no renaming rule makes it, a name.
  bool lost = false;
  std::string plannedFolder;
  std::string plannedName;
};

// Each field of a document's result but its id and display, with its name, for the code that carries results
// whole (the workers' results, the packed store).
template <class Document, class Visitor>
void ForEachResultField(Document& ioDocument, Visitor&& iVisit) {
  iVisit("modified", ioDocument.modified);
  iVisit("skipUnchanged", ioDocument.skipUnchanged);
  iVisit("opened", ioDocument.opened);
  iVisit("openResult", ioDocument.openResult);
  iVisit("openCode", ioDocument.openCode);
  iVisit("openReport", ioDocument.openReport);
  iVisit("saveAttempted", ioDocument.saveAttempted);
  iVisit("saveResult", ioDocument.saveResult);
  iVisit("saveCode", ioDocument.saveCode);
  iVisit("saveReport", ioDocument.saveReport);
  iVisit("messages", ioDocument.messages);
  ForEachSaveField(ioDocument.save, iVisit);
  iVisit("conflict", ioDocument.conflict);
}

// The document went to "\ PLMBATCH \" because every line for its folder had a folder that could not be used
// (not because no line maps its folder): the user meant it to go elsewhere.
inline bool FellBack(const SaveRecord& iSave) {
  return iSave.placed && iSave.fallback && iSave.mappingLine == 0;
}

// Texts appended and never changed, in blocks that are never moved.
class TextPool {
 public:
  struct Ref {
    std::uint32_t block = 0, offset = 0, length = 0;  // length 0: the empty text
  };
  Ref Add(std::string_view iText);
  std::string_view View(Ref iRef) const;

 private:
  std::vector<std::unique_ptr<char[]>> _blocks;
  std::size_t _current = 0;  // the block small texts go to, and how much of it is used
  std::size_t _used = 0;
  bool _started = false;
};

// A container read by index or in order; entries come back as values.
template <class Container, class Value>
class PackedIterator {
 public:
  PackedIterator(const Container& iContainer, std::size_t iIndex) : _container(&iContainer), _index(iIndex) {}
  Value operator*() const { return (*_container)[_index]; }
  PackedIterator& operator++() {
    ++_index;
    return *this;
  }
  bool operator!=(const PackedIterator& iOther) const { return _index != iOther._index; }
  bool operator==(const PackedIterator& iOther) const { return _index == iOther._index; }

 private:
  const Container* _container;
  std::size_t _index;
};

class CandidateResults {
 public:
  using const_iterator = PackedIterator<CandidateResults, CandidateResult>;
  void reserve(std::size_t iCount) { _records.reserve(iCount); }
  void push_back(const CandidateResult& iCandidate);
  std::size_t size() const { return _records.size(); }
  bool empty() const { return _records.empty(); }
  CandidateResult operator[](std::size_t iIndex) const;
  int Verdict(std::size_t iIndex) const { return _records[iIndex].verdict; }
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, size()}; }

 private:
  struct Record {
    TextPool::Ref path, converted, display, message, reason;
    int verdict = 0;
    bool displayFromDrives = false;  // display is ForDisplay(converted), not kept
  };
  TextPool _texts;
  std::vector<Record> _records;
};

class DocumentResults {
 public:
  using const_iterator = PackedIterator<DocumentResults, DocumentResult>;
  // Room for iCount documents and, as a saved document most often has one, as many messages.
  void reserve(std::size_t iCount) {
    _records.reserve(iCount);
    _messages.reserve(iCount);
  }
  void push_back(const DocumentResult& iDocument);
  // Adds a document whose display is what the drives give for its id; iDocument.display is not read.
  void PushWithDrivesDisplay(const DocumentResult& iDocument);
  // Replaces entry iIndex but its id and display, which stay (its save, once done); texts it held already
  // are kept, not stored again.
  void Update(std::size_t iIndex, const DocumentResult& iDocument);
  std::size_t size() const { return _records.size(); }
  bool empty() const { return _records.empty(); }
  DocumentResult operator[](std::size_t iIndex) const;
  // Entry iIndex with its display left empty, for a reader that does not show it.
  DocumentResult WithoutDisplay(std::size_t iIndex) const;
  std::string Display(std::size_t iIndex) const;
  // Keeps the first iCount entries (those of an interrupted run that were done).
  void Truncate(std::size_t iCount);
  bool Opened(std::size_t iIndex) const { return _records[iIndex].opened; }
  PLMBatchSaveStatus Status(std::size_t iIndex) const { return _records[iIndex].status; }
  bool Conflict(std::size_t iIndex) const { return _records[iIndex].conflict; }
  bool Lost(std::size_t iIndex) const { return _records[iIndex].lost; }
  bool FellBack(std::size_t iIndex) const {
    const Record& r = _records[iIndex];
    return r.placed && r.fallback && r.mappingLine == 0;
  }
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, size()}; }

 private:
  struct Message {
    int number = 0;
    TextPool::Ref parameter, text;
  };
  struct Record {
    TextPool::Ref id, display, openReport, saveReport, target, targetReal, reason;
    HRESULT openResult = S_OK, saveResult = S_OK;
    int openCode = 0, saveCode = 0, code = 0;
    std::uint32_t firstMessage = 0, messageCount = 0;
    std::uint32_t firstBackUp = 0, backUpCount = 0;
    std::uint32_t firstFolder = 0, folderCount = 0;
    int mappingLine = 0, keptReplaced = -1;
    PLMBatchFileFacts written;
    PLMBatchSaveStatus status = PLMBatchSaveStatus::None;
    bool modified = true, skipUnchanged = false, opened = false, saveAttempted = false, hasTarget = false;
    bool placed = false, fallback = false, conflict = false, lost = false;
    bool displayFromDrives = false;  // display is ForDisplay(id), not kept
  };
  // The record of iDocument but its id and display, which the caller sets.
  Record Pack(const DocumentResult& iDocument, const Record* iBefore);
  // Keeps where entry iIndex was to go when it is lost (few are: kept apart from the records).
  void KeepPlanned(std::size_t iIndex, const DocumentResult& iDocument);

  TextPool _texts;
  std::vector<Message> _messages;
  std::vector<TextPool::Ref> _backUps;
  std::vector<PLMBatchFileFacts> _backUpFacts;  // beside _backUps
  std::vector<TextPool::Ref> _folders;
  std::vector<Record> _records;
  std::unordered_map<std::size_t, std::pair<TextPool::Ref, TextPool::Ref>> _planned;  // lost: folder, name
};

}  // namespace plmbatch
