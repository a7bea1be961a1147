// The session record store: the open documents of the process, by identifier text and in opening order.
// Every record holds the session's reference on its document. All access is under one mutex.
#pragma once

#include <list>
#include <mutex>
#include <unordered_map>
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
    if (_byDocument.find(iDocument) == _byDocument.end()) return false;
    iAction();
    return true;
  }

 private:
  struct Record {
    VELUnicodeString text;
    VELDocument* document;
  };
  using Order = std::list<Record>;

  VELDocumentSession() = default;

  mutable std::mutex _mutex;
  Order _order;
  std::unordered_map<VELUnicodeString, Order::iterator> _byText;
  std::unordered_map<const VELDocument*, Order::iterator> _byDocument;
};
