#include "VELDocumentSession.h"

VELDocumentSession& VELDocumentSession::Get() {
  // Never destroyed: documents still open at exit stay reachable and are not torn down after the
  // libraries they rely on.
  static VELDocumentSession* const session = new VELDocumentSession;
  return *session;
}

HRESULT VELDocumentSession::FindOrAdd(const VELUnicodeString& iText, VELIDocId* iDocId,
                                      VELDocument*& oDocument) {
  std::lock_guard<std::mutex> lock(_mutex);
  if (auto found = _byText.find(iText); found != _byText.end()) {
    oDocument = found->second->document;
    return S_OK;
  }
  VELDocument* document = new VELDocument(iDocId);
  if (document == nullptr) {
    oDocument = nullptr;
    return E_OUTOFMEMORY;
  }
  const auto record = _order.insert(_order.end(), Record{iText, document});
  _byText.emplace(iText, record);
  _byDocument.emplace(document, record);
  oDocument = document;
  return S_OK;
}

bool VELDocumentSession::Take(VELDocument* iDocument) {
  std::lock_guard<std::mutex> lock(_mutex);
  const auto found = _byDocument.find(iDocument);
  if (found == _byDocument.end()) return false;
  const Order::iterator record = found->second;
  _byText.erase(record->text);
  _byDocument.erase(found);
  _order.erase(record);
  return true;
}

std::vector<VELDocument*> VELDocumentSession::TakeAll() {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<VELDocument*> documents;
  documents.reserve(_order.size());
  for (const Record& record : _order) documents.push_back(record.document);
  _order.clear();
  _byText.clear();
  _byDocument.clear();
  return documents;
}

std::vector<VELDocument*> VELDocumentSession::List() const {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<VELDocument*> documents;
  documents.reserve(_order.size());
  for (const Record& record : _order) documents.push_back(record.document);
  return documents;
}
