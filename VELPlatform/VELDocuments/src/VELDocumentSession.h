// The session record store: the open documents of the process, by identifier text and in opening order.
// Every record holds the session's reference on its document. All access is under one mutex.
//
// The records are one table in opening order, looked up through two open-addressing indexes of their
// positions (by text, by document); a record taken out stays as a gap until gaps are half the table.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "VELDocument.h"
#include "VELIDocId.h"
#include "VELUnicodeString.h"

class VELDocumentSession {
 public:
  // The process's session, created on first use and kept for the life of the process.
  static VELDocumentSession& Get();

  // The document recorded under iText, or a new document of iDocId recorded under it. E_OUTOFMEMORY when
  // the document cannot be created (nothing is recorded).
  HRESULT FindOrAdd(const VELUnicodeString& iText, VELIDocId* iDocId, VELDocument*& oDocument);

  // Takes iDocument out of the session and hands over the session's reference; false when it is not there.
  bool Take(VELDocument* iDocument);

  // Takes every document out, handing over the session's references, in opening order.
  std::vector<VELDocument*> TakeAll();

  std::vector<VELDocument*> List() const;

  // Runs iAction under the session's mutex when iDocument is in the session; answers whether it is. The
  // document is never looked at when it is not in the session.
  template <class Action>
  bool WithRecord(const VELDocument* iDocument, Action&& iAction) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (PositionOf(iDocument) == 0) return false;
    iAction();
    return true;
  }

 private:
  struct Record {
    VELUnicodeString text;
    VELDocument* document = nullptr;  // null once taken out
  };
  struct TextSlot {
    std::uint32_t hash = 0;
    std::uint32_t position = 0;  // 1-based position in _records; 0 for a free slot
  };

  VELDocumentSession() = default;

  // The 1-based position of the record of iText or iDocument still in the session, 0 when there is none.
  std::size_t PositionOf(const VELUnicodeString& iText, std::uint32_t iHash) const;
  std::size_t PositionOf(const VELDocument* iDocument) const;
  // Adds the last record to both indexes, rebuilding them first when they are three quarters full.
  void IndexLast();
  // The documents in opening order; the caller holds the mutex.
  std::vector<VELDocument*> Documents() const;
  // Drops the gaps of records taken out and indexes the others again, with room for as many more.
  void Rebuild();

  mutable std::mutex _mutex;
  std::vector<Record> _records;  // in opening order
  std::size_t _taken = 0;        // the gaps in _records
  std::vector<TextSlot> _byText;
  std::vector<std::uint32_t> _byDocument;  // 1-based positions; 0 for a free slot
};
