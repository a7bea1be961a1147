// Handles and lists of components: every reference taken is given back, indexes start at 1, and an index
// out of range ends the process.
#include <gtest/gtest.h>

#include <utility>

#include "VELBaseUnknown_var.h"
#include "VELListValVELBaseUnknown_var.h"

namespace {

// A component that tells when it is deleted.
class Tracked : public VELBaseUnknown {
 public:
  // The destructor writes through this pointer, so the flag must outlive the object. It is only
  // ever set to true, so every test starts its flag at false.
  explicit Tracked(bool* oDeleted) : _deleted(oDeleted) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() override { *_deleted = true; }

 private:
  bool* _deleted;
};

TEST(VELBaseUnknownTest, LastReleaseDeletesAndCopiesAreNewComponents) {
  bool deleted = false;
  VELBaseUnknown* object = new Tracked(&deleted);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_FALSE(deleted);
  void* asBase = nullptr;
  // Both forms of QueryInterface hand out a reference of their own, which takes the count from 1
  // to 3. The two releases below give them back.
  EXPECT_EQ(object->QueryInterface(IID_VELBaseUnknown, &asBase), S_OK);
  EXPECT_EQ(asBase, object);
  EXPECT_EQ(object->QueryInterface("VELBaseUnknown"), object);
  EXPECT_EQ(object->GetRefCount(), 3u);
  object->Release();
  object->Release();
  // Starts as a non-null pointer, so finding null afterwards proves that the failed query wrote to
  // it.
  void* none = &none;
  EXPECT_EQ(object->QueryInterface(VELGUIDFromName("VELINoSuchInterface"), &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(deleted);

  VELBaseUnknown original;
  // Raises the original to 2, so that a copied count would show: the copy starts at 1, and
  // assigning to it leaves its own count at 1.
  original.AddRef();
  VELBaseUnknown copy(original);
  EXPECT_EQ(copy.GetRefCount(), 1u);
  copy = original;
  EXPECT_EQ(copy.GetRefCount(), 1u);
  EXPECT_TRUE(copy.IsEqual(&copy));
  EXPECT_FALSE(copy.IsEqual(&original));
}

TEST(VELBaseUnknownVarTest, EveryHandleHoldsExactlyOneReference) {
  bool deleted = false;
  VELBaseUnknown* object = new Tracked(&deleted);
  ASSERT_NE(object, nullptr);
  {
    VELBaseUnknown_var first(object);
    EXPECT_EQ(object->GetRefCount(), 2u);
    VELBaseUnknown_var copied(first);
    EXPECT_EQ(object->GetRefCount(), 3u);
    // Moving hands the reference over without touching the count, and leaves the source handle
    // empty.
    VELBaseUnknown_var moved(std::move(copied));
    EXPECT_EQ(object->GetRefCount(), 3u);
    EXPECT_FALSE(copied);
    VELBaseUnknown_var assigned;
    assigned = first;
    EXPECT_EQ(object->GetRefCount(), 4u);
    assigned = assigned;  // self-assignment keeps the one reference
    EXPECT_EQ(object->GetRefCount(), 4u);
    assigned = object;  // the same object again
    EXPECT_EQ(object->GetRefCount(), 4u);
    // The target gives up the reference it held and takes over the one in moved, so the count
    // drops from 4 to 3.
    assigned = std::move(moved);
    EXPECT_EQ(object->GetRefCount(), 3u);
    assigned = nullptr;
    EXPECT_EQ(object->GetRefCount(), 2u);
    EXPECT_EQ(first.get(), object);
    EXPECT_EQ(first->GetRefCount(), 2u);
  }
  // Only the creation reference is left now. Adopt below takes it without adding one, so the end
  // of that block deletes the object and the raw pointer must not be used after it.
  EXPECT_EQ(object->GetRefCount(), 1u);
  EXPECT_FALSE(deleted);
  {
    VELBaseUnknown_var adopted = VELBaseUnknown_var::Adopt(object);  // takes over the creation reference
    EXPECT_EQ(object->GetRefCount(), 1u);
  }
  EXPECT_TRUE(deleted);

  // A handle that holds the last reference on an object and is given that object again keeps it alive.
  bool kept = false;
  VELBaseUnknown_var last = VELBaseUnknown_var::Adopt(new Tracked(&kept));
  // The count is 1 here. Releasing the old pointer before taking the new one would bring it to 0
  // and delete the object being assigned.
  last = last.get();
  EXPECT_FALSE(kept);
  EXPECT_EQ(last->GetRefCount(), 1u);
}

TEST(VELListValVELBaseUnknownVarTest, IndexesFromOneAndHoldsAReferencePerEntry) {
  // Declared before the handles, so the flags are destroyed after them and the destructors still
  // have somewhere to write.
  bool deletedA = false, deletedB = false;
  VELBaseUnknown_var a = VELBaseUnknown_var::Adopt(new Tracked(&deletedA));
  VELBaseUnknown_var b = VELBaseUnknown_var::Adopt(new Tracked(&deletedB));
  {
    VELListValVELBaseUnknown_var list;
    EXPECT_EQ(list.Size(), 0);
    list.Append(a);
    list.Append(b);
    // An empty handle is an entry like the others: it counts in Size, and Locate finds it when
    // asked for null.
    list.Append(VELBaseUnknown_var());
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(list[1].get(), a.get());
    EXPECT_EQ(list[2].get(), b.get());
    EXPECT_EQ(list[3].get(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(list.Locate(b.get()), 2);
    EXPECT_EQ(list.Locate(nullptr), 3);

    VELListValVELBaseUnknown_var other;
    other.Append(list);
    // Appending a list to itself adds the entries it had at the start, 3 becoming 6. Object a is
    // then held by its handle, once by list and twice by other, which makes 4.
    other.Append(other);
    EXPECT_EQ(other.Size(), 6);
    EXPECT_EQ(a->GetRefCount(), 4u);

    // The result is the number of entries removed, 0 for a position outside the list. Later
    // entries move down, so b goes from 2 to 1.
    EXPECT_EQ(list.RemovePosition(1), 1);
    EXPECT_EQ(list.Size(), 2);
    EXPECT_EQ(list[1].get(), b.get());
    // As indexes start at 1, 0 is free to mean not found.
    EXPECT_EQ(list.Locate(a.get()), 0);
    EXPECT_EQ(list.RemovePosition(0), 0);
    EXPECT_EQ(list.RemovePosition(3), 0);
    // Writing through the index replaces the empty entry and takes a reference: a goes from 3 to
    // 4, then back to 2 when other drops its two.
    list[2] = a;
    EXPECT_EQ(list.Locate(a.get()), 2);
    other.RemoveAll();
    EXPECT_EQ(other.Size(), 0);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(b->GetRefCount(), 2u);
  }
  EXPECT_EQ(a->GetRefCount(), 1u);
  EXPECT_EQ(b->GetRefCount(), 1u);
  EXPECT_FALSE(deletedA || deletedB);
}

TEST(VELListPtrVELBaseUnknownTest, HoldsNoReferences) {
  VELBaseUnknown object;
  VELListPtrVELBaseUnknown list;
  EXPECT_EQ(list.Append(&object), 1);
  // Returns 1 although the entry lands at index 2: the result is how many entries were added, not
  // where.
  EXPECT_EQ(list.Append(nullptr), 1);
  EXPECT_EQ(list.Size(), 2);
  EXPECT_EQ(list[1], &object);
  EXPECT_EQ(list[2], nullptr);
  EXPECT_EQ(object.GetRefCount(), 1u);
  list.RemoveAll();
  EXPECT_EQ(list.Size(), 0);
}

TEST(VELListDeathTest, IndexOutOfRangeIsFatal) {
  // In this style the child process runs the test program afresh up to the death statement instead
  // of carrying on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  VELListValVELBaseUnknown_var handles;
  handles.Append(VELBaseUnknown_var());
  const VELListValVELBaseUnknown_var& constHandles = handles;
  VELListPtrVELBaseUnknown pointers;
  pointers.Append(nullptr);
  // With one entry, 0 and 2 are the nearest indexes outside the range on either side.
  for (const int index : {0, 2, -1}) {
    SCOPED_TRACE(index);
    // The pattern is a regular expression matched against what the dying process prints to stderr,
    // hence the escaped parentheses.
    EXPECT_DEATH(handles[index], "iIndex >= 1 && iIndex <= Size\\(\\)");
    EXPECT_DEATH(constHandles[index], "iIndex >= 1 && iIndex <= Size\\(\\)");
    EXPECT_DEATH(pointers[index], "iIndex >= 1 && iIndex <= Size\\(\\)");
  }
}

}  // namespace
