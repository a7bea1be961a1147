// VELListValVELUnicodeString: a value list of strings, indexed from 1 to Size().
//
// Copies are O(1): a copy shares the buffer until one side changes it (copy on write). A buffer can carry
// derived indexes (the position index of Locate, the file-name index of the duplicate-name service) that
// are built once, on first use, and kept up to date by Append; any other change drops them. An index
// belongs to the buffer, so every copy that shares it shares the index too.
//
// Not thread-safe for concurrent use of one buffer from several threads, copies included.
#pragma once

#include <memory>
#include <vector>

#include "VELSystemExport.h"
#include "VELUnicodeString.h"

class VELListValVELUnicodeString;

// A derived index over the entries of a list buffer. Implementations take the list in their constructor,
// index every entry, and are told of each later append.
class VEL_SYSTEM_EXPORT VELListIndex {
 public:
  virtual ~VELListIndex();
  virtual void OnAppend(const VELUnicodeString& iValue, int iPosition) = 0;
};

class VEL_SYSTEM_EXPORT VELListValVELUnicodeString {
 public:
  VELListValVELUnicodeString();
  VELListValVELUnicodeString(const VELListValVELUnicodeString& iOther);
  VELListValVELUnicodeString(VELListValVELUnicodeString&& iOther) noexcept;
  VELListValVELUnicodeString& operator=(const VELListValVELUnicodeString& iOther);
  VELListValVELUnicodeString& operator=(VELListValVELUnicodeString&& iOther) noexcept;
  ~VELListValVELUnicodeString();

  int Size() const;

  // 1-based. An index out of [1, Size()] is a fatal error (the caller's precondition).
  const VELUnicodeString& operator[](int iIndex) const;
  // Writable access: makes the buffer this list's own and drops its indexes.
  VELUnicodeString& operator[](int iIndex);

  void Append(const VELUnicodeString& iValue);
  void Append(const VELListValVELUnicodeString& iOther);

  // 1-based position of the first entry equal to iValue (exactly) at or after iFrom; 0 when absent.
  // Amortised O(1) through the position index.
  int Locate(const VELUnicodeString& iValue, int iFrom = 1) const;

  // Removes the entry at iIndex (1-based); answers 1, or 0 for an index out of range.
  int RemovePosition(int iIndex);
  // Empties the list; iMemoryHandling 1 also gives back the memory (both empty the list).
  void RemoveAll(int iMemoryHandling = 1);

  // The derived index of type Index for this buffer, built on first use. Index needs a constructor from
  // `const VELListValVELUnicodeString&` and a static `const char* const kName` naming it.
  template <class Index>
  const Index& GetIndex() const {
    if (VELListIndex* found = FindIndex(Index::kName)) return static_cast<const Index&>(*found);
    auto built = std::make_unique<Index>(*this);
    const Index& result = *built;
    AddIndex(Index::kName, std::move(built));
    return result;
  }

 private:
  struct Buffer;
  void MakeOwn();
  VELListIndex* FindIndex(const char* iName) const;
  void AddIndex(const char* iName, std::unique_ptr<VELListIndex> iIndex) const;

  // Null for an empty list that never held a buffer (or was moved from); created on first need, which can
  // be a const index lookup.
  mutable std::shared_ptr<Buffer> _buffer;
};
