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
#include <vector>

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
};

enum class SaveOutcome : std::uint8_t { NotAttempted, Written, NotWritten, Failed };

struct DocumentResult {
  std::string id;       // identifier text
  std::string display;  // native form
  bool modified = true;
  bool opened = false;
  HRESULT openResult = S_OK;
  int openCode = 0;
  std::string openReport;
  bool saveAttempted = false;
  HRESULT saveResult = S_OK;
  int saveCode = 0;
  std::string saveReport;
  std::vector<MessageRecord> messages;
  std::optional<std::string> target;
  std::string copyFailure;  // when the copy or back-up failed (79): what the disk layer said went wrong
  SaveOutcome outcome = SaveOutcome::NotAttempted;
  std::vector<std::string> backUps;  // every back-up its save made (Windows paths), in order
  // The Directory_mapping line (1-based) whose folder the target is in, 0 when none; fallback: a later line
  // for the document's folder was passed over because its folder could not be used.
  int mappingLine = 0;
  bool mappingKnown = false;  // the document has a target to read the mapping from
  bool fallback = false;
  bool conflict = false;  // an earlier document of the batch wrote this target
};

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
  SaveOutcome Outcome(std::size_t iIndex) const { return _records[iIndex].outcome; }
  bool Conflict(std::size_t iIndex) const { return _records[iIndex].conflict; }
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, size()}; }

 private:
  struct Message {
    int number = 0;
    TextPool::Ref parameter, text;
  };
  struct Record {
    TextPool::Ref id, display, openReport, saveReport, target, copyFailure;
    HRESULT openResult = S_OK, saveResult = S_OK;
    int openCode = 0, saveCode = 0;
    std::uint32_t firstMessage = 0, messageCount = 0;
    std::uint32_t firstBackUp = 0, backUpCount = 0;
    int mappingLine = 0;
    SaveOutcome outcome = SaveOutcome::NotAttempted;
    bool modified = true, opened = false, saveAttempted = false, hasTarget = false;
    bool mappingKnown = false, fallback = false, conflict = false;
    bool displayFromDrives = false;  // display is ForDisplay(id), not kept
  };
  // The record of iDocument but its id and display, which the caller sets.
  Record Pack(const DocumentResult& iDocument, const Record* iBefore);

  TextPool _texts;
  std::vector<Message> _messages;
  std::vector<TextPool::Ref> _backUps;
  std::vector<Record> _records;
};

}  // namespace plmbatch
