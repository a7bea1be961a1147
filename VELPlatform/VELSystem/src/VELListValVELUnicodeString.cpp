/*
 * Keeps a 1-based list of strings in a buffer that copies share until one of them changes.
 * Appending, removing an entry and writable indexing first call MakeOwn to get an unshared buffer;
 * appends then update the attached indexes, while the other two drop them. Locate builds a
 * position index on first use and keeps it in the buffer, where lists sharing that buffer find it
 * too.
 */
#include "VELListValVELUnicodeString.h"

#include <string>
#include <utility>

#include "VELFatalError.h"
#include "VELListPositionIndex.h"

struct VELListValVELUnicodeString::Buffer {
  // Declared before the indexes and so destroyed after them, as a position index refers to this
  // vector.
  std::vector<VELUnicodeString> values;
  // Few kinds of index exist, so a small vector searched by name is enough.
  std::vector<std::pair<std::string, std::unique_ptr<VELListIndex>>> indexes;
};

VELListIndex::~VELListIndex() = default;

VELListValVELUnicodeString::VELListValVELUnicodeString() = default;
VELListValVELUnicodeString::VELListValVELUnicodeString(const VELListValVELUnicodeString& iOther) = default;
VELListValVELUnicodeString::VELListValVELUnicodeString(VELListValVELUnicodeString&& iOther) noexcept =
    default;
VELListValVELUnicodeString& VELListValVELUnicodeString::operator=(const VELListValVELUnicodeString& iOther) =
    default;
VELListValVELUnicodeString& VELListValVELUnicodeString::operator=(
    VELListValVELUnicodeString&& iOther) noexcept = default;
VELListValVELUnicodeString::~VELListValVELUnicodeString() = default;

int VELListValVELUnicodeString::Size() const {
  return _buffer ? static_cast<int>(_buffer->values.size()) : 0;
}

const VELUnicodeString& VELListValVELUnicodeString::operator[](int iIndex) const {
  VELCheck(iIndex >= 1 && iIndex <= Size(), "VELListValVELUnicodeString index in [1, Size()]");
  return _buffer->values[static_cast<std::size_t>(iIndex - 1)];
}

VELUnicodeString& VELListValVELUnicodeString::operator[](int iIndex) {
  VELCheck(iIndex >= 1 && iIndex <= Size(), "VELListValVELUnicodeString index in [1, Size()]");
  MakeOwn();
  // The caller writes after this returns, so the indexes go first. The write must be finished
  // before the next Locate builds a new index or a copy shares the buffer.
  _buffer->indexes.clear();
  return _buffer->values[static_cast<std::size_t>(iIndex - 1)];
}

void VELListValVELUnicodeString::Append(const VELUnicodeString& iValue) {
  MakeOwn();
  Buffer& buffer = *_buffer;
  buffer.values.push_back(iValue);
  const int position = static_cast<int>(buffer.values.size());
  for (auto& [name, index] : buffer.indexes) index->OnAppend(buffer.values.back(), position);
}

void VELListValVELUnicodeString::Append(const VELListValVELUnicodeString& iOther) {
  if (&iOther == this) {
    // The copy is a second holder, so MakeOwn in the nested call moves this list to a new buffer
    // while the old entries stay put.
    const VELListValVELUnicodeString shared(iOther);  // appending to itself reads a stable copy
    Append(shared);
    return;
  }
  const int count = iOther.Size();
  // Leaves before MakeOwn, so adding nothing neither creates nor duplicates a buffer.
  if (count == 0) return;
  MakeOwn();
  _buffer->values.reserve(_buffer->values.size() + static_cast<std::size_t>(count));
  for (int position = 1; position <= count; ++position) Append(iOther[position]);
}

int VELListValVELUnicodeString::Locate(const VELUnicodeString& iValue, int iFrom) const {
  // Past this check the buffer exists, and a start beyond the end costs no index build.
  if (Size() == 0 || iFrom > Size()) return 0;
  // Built here rather than through GetIndex: the index reads the buffer's entries in place.
  VELListIndex* index = FindIndex(VELListPositionIndex::kName);
  if (!index) {
    auto built = std::make_unique<VELListPositionIndex>(_buffer->values);
    index = built.get();
    AddIndex(VELListPositionIndex::kName, std::move(built));
  }
  // The cast relies on the name: only a VELListPositionIndex may be stored under kName.
  return static_cast<const VELListPositionIndex*>(index)->Find(iValue, iFrom < 1 ? 1 : iFrom);
}

int VELListValVELUnicodeString::RemovePosition(int iIndex) {
  if (iIndex < 1 || iIndex > Size()) return 0;
  MakeOwn();
  // Entries after the removed one move down by one, so every later position in an index would be
  // off.
  _buffer->indexes.clear();
  _buffer->values.erase(_buffer->values.begin() + (iIndex - 1));
  return 1;
}

void VELListValVELUnicodeString::RemoveAll(int iMemoryHandling) {
  if (!_buffer) return;
  // Clearing a shared buffer would empty the other lists too, so this list only lets go of it.
  if (iMemoryHandling == 1 || _buffer.use_count() > 1) {
    _buffer.reset();  // other copies keep the old buffer; this list starts afresh when it next grows
    return;
  }
  _buffer->indexes.clear();
  _buffer->values.clear();  // the capacity stays for the next appends
}

void VELListValVELUnicodeString::MakeOwn() {
  if (!_buffer) {
    _buffer = std::make_shared<Buffer>();
  } else if (_buffer.use_count() > 1) {
    // The indexes stay with the shared buffer; this copy builds its own when it needs them.
    auto own = std::make_shared<Buffer>();
    // A position index reads the vector it was built on, so one carried over would still look at
    // the old buffer.
    own->values = _buffer->values;
    _buffer = std::move(own);
  }
}

// The buffer owns the returned index; it is gone once the indexes are cleared.
VELListIndex* VELListValVELUnicodeString::FindIndex(const char* iName) const {
  if (!_buffer) return nullptr;
  for (const auto& [name, index] : _buffer->indexes) {
    if (name == iName) return index.get();
  }
  return nullptr;
}

// Callers check FindIndex first: a second index under the same name would never be found, as the
// search stops at the first.
void VELListValVELUnicodeString::AddIndex(const char* iName, std::unique_ptr<VELListIndex> iIndex) const {
  if (!_buffer) _buffer = std::make_shared<Buffer>();
  _buffer->indexes.emplace_back(iName, std::move(iIndex));
}
