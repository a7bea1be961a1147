/*
 * Keeps the open documents in one vector and finds them by hashing either their text or their
 * address into a table of 1-based positions. Adding appends a record and then indexes it; taking
 * out blanks the record in place, so the positions of the others stay valid until Rebuild compacts
 * the vector and fills both tables anew. The public methods take the mutex themselves, while the
 * private helpers expect it to be held already, since it is not recursive.
 */
#include "VELDocumentSession.h"

#include <functional>

namespace {

std::uint32_t HashOf(const VELUnicodeString& iText) {
  return static_cast<std::uint32_t>(std::hash<VELUnicodeString>{}(iText));
}

std::uint32_t HashOf(const VELDocument* iDocument) {
  // Objects are at least 16-byte aligned: the low bits say nothing.
  const auto bits = reinterpret_cast<std::uintptr_t>(iDocument) >> 4;
  // The upper half of the 64-bit product is kept because lower address bits have been mixed into
  // it, and the callers' masks use the low bits of this result.
  return static_cast<std::uint32_t>(bits * 0x9E3779B97F4A7C15ull >> 32);
}

}  // namespace

VELDocumentSession& VELDocumentSession::Get() {
  // Never destroyed: documents still open at exit stay reachable and are not torn down after the
  // libraries they rely on.
  static VELDocumentSession* const session = new VELDocumentSession;
  return *session;
}

std::size_t VELDocumentSession::PositionOf(const VELUnicodeString& iText, std::uint32_t iHash) const {
  if (_byText.empty()) return 0;
  const std::size_t mask = _byText.size() - 1;
  // The probe has no other end than a match or a free slot, so a table must never fill up.
  // IndexLast sees to that: 16 slots take at most 12 records, gaps included.
  for (std::size_t at = iHash & mask;; at = (at + 1) & mask) {
    const TextSlot& slot = _byText[at];
    if (slot.position == 0) return 0;
    const Record& record = _records[slot.position - 1];
    // A gap still has its slot, so the null test is needed to pass over it. Comparing the stored
    // hashes first spares most text comparisons.
    if (slot.hash == iHash && record.document != nullptr && record.text == iText) return slot.position;
  }
}

std::size_t VELDocumentSession::PositionOf(const VELDocument* iDocument) const {
  if (_byDocument.empty() || iDocument == nullptr) return 0;
  const std::size_t mask = _byDocument.size() - 1;
  for (std::size_t at = HashOf(iDocument) & mask;; at = (at + 1) & mask) {
    const std::uint32_t position = _byDocument[at];
    if (position == 0) return 0;
    if (_records[position - 1].document == iDocument) return position;
  }
}

void VELDocumentSession::IndexLast() {
  // Gaps keep their slots, so that the probes that pass them still reach the records after.
  if (4 * _records.size() > 3 * _byText.size()) {
    // The new record is already in _records, so Rebuild indexes it too. The very first record also
    // comes this way, as the tables are then empty (4 > 0).
    Rebuild();
    return;
  }
  const Record& record = _records.back();
  const auto position = static_cast<std::uint32_t>(_records.size());
  const std::uint32_t hash = HashOf(record.text);
  const std::size_t mask = _byText.size() - 1;
  std::size_t at = hash & mask;
  while (_byText[at].position != 0) at = (at + 1) & mask;
  _byText[at] = {hash, position};
  at = HashOf(record.document) & mask;
  while (_byDocument[at] != 0) at = (at + 1) & mask;
  _byDocument[at] = position;
}

void VELDocumentSession::Rebuild() {
  // Closing the gaps shifts the later records, which makes every stored position stale; both
  // tables must be refilled before the next lookup.
  std::erase_if(_records, [](const Record& iRecord) { return iRecord.document == nullptr; });
  _taken = 0;
  // The size stays a power of two because the probes wrap with size - 1 as a mask. With 13 records
  // the loop goes from 16 to 32.
  std::size_t size = 16;
  while (size < 2 * _records.size()) size *= 2;
  _byText.assign(size, {});
  _byDocument.assign(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < _records.size(); ++i) {
    const auto position = static_cast<std::uint32_t>(i + 1);
    const std::uint32_t hash = HashOf(_records[i].text);
    std::size_t at = hash & mask;
    while (_byText[at].position != 0) at = (at + 1) & mask;
    _byText[at] = {hash, position};
    at = HashOf(_records[i].document) & mask;
    while (_byDocument[at] != 0) at = (at + 1) & mask;
    _byDocument[at] = position;
  }
}

HRESULT VELDocumentSession::FindOrAdd(const VELUnicodeString& iText, VELIDocId* iDocId,
                                      VELDocument*& oDocument) {
  // Lookup and insertion share one lock, so two threads that open the same text cannot both add a
  // document.
  std::lock_guard<std::mutex> lock(_mutex);
  const std::uint32_t hash = HashOf(iText);
  if (const std::size_t found = PositionOf(iText, hash); found != 0) {
    // No reference is added for the caller, here or for a new document: the pointer is borrowed
    // from the session.
    oDocument = _records[found - 1].document;
    return S_OK;
  }
  VELDocument* document = new VELDocument(iDocId);
  if (document == nullptr) {
    oDocument = nullptr;
    return E_OUTOFMEMORY;
  }
  _records.push_back({iText, document});
  IndexLast();
  oDocument = document;
  return S_OK;
}

bool VELDocumentSession::Take(VELDocument* iDocument) {
  std::lock_guard<std::mutex> lock(_mutex);
  const std::size_t found = PositionOf(iDocument);
  if (found == 0) return false;
  _records[found - 1] = Record{};
  // With 4 records, the second removal leaves exactly half as gaps and changes nothing; the third
  // gives 6 > 4 and compacts the table.
  if (2 * ++_taken > _records.size()) Rebuild();
  return true;
}

std::vector<VELDocument*> VELDocumentSession::TakeAll() {
  std::lock_guard<std::mutex> lock(_mutex);
  std::vector<VELDocument*> documents = Documents();
  _records = {};
  _taken = 0;
  _byText = {};
  _byDocument = {};
  return documents;
}

std::vector<VELDocument*> VELDocumentSession::List() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return Documents();
}

std::vector<VELDocument*> VELDocumentSession::Documents() const {
  std::vector<VELDocument*> documents;
  // _taken must match the number of gaps exactly, or this unsigned subtraction would be wrong and
  // could wrap around.
  documents.reserve(_records.size() - _taken);
  for (const Record& record : _records)
    if (record.document != nullptr) documents.push_back(record.document);
  return documents;
}
