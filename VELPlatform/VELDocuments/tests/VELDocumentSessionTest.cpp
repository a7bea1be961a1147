// Opening documents, the session, locks and the references that documents and the session hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "VELDocument.h"
#include "VELDocumentServices.h"
#include "VELDocumentsTestFixture.h"
#include "VELOS.h"

namespace {

using DocumentSessionTest = VELDocumentsTest;
using velos::testing::Op;

struct OpenCase {
  const char* label;
  Entry entry;
  bool denyRead;  // the access check answers "not readable"
  HRESULT result;
};

// Each case opens one entry in an empty session and checks the result, the returned pointer and
// the number of recorded documents together, so a failed opening that left a record behind would
// show.
TEST_F(DocumentSessionTest, OpensOnlyReadableRegularFiles) {
  const OpenCase cases[] = {
      {"readable file", Entry::File, false, S_OK},    {"missing file", Entry::Missing, false, E_FAIL},
      {"directory", Entry::Directory, false, E_FAIL}, {"FIFO", Entry::Fifo, false, E_FAIL},
      {"unreadable file", Entry::File, true, E_FAIL},
  };
  int index = 0;
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The refusal is produced by fault injection, which has to be built in; without it the file
    // would simply open and the case would fail.
    if (c.denyRead && !SeamsCompiledIn()) continue;
    if (c.entry == Entry::Fifo && !kFifos) continue;
    const std::string path = Make(c.entry, "entry" + std::to_string(index++));
    VELBaseUnknown_var id = MakeId(path);
    // Set after the file and its id are made, so that the first read check to come is the one
    // inside Open.
    if (c.denyRead) velos::testing::FailNth(Op::AccessRead, 1, EACCES);
    // A stale value that Open must overwrite; it is never dereferenced.
    VELDocument* document = reinterpret_cast<VELDocument*>(&id);
    EXPECT_EQ(VELDocumentServices::Open(As<VELIDocId>(id), document, 0), c.result);
    // Cleared at once, so that a fault that was not used up cannot reach a later case.
    velos::testing::ClearFaults();
    EXPECT_EQ(document != nullptr, SUCCEEDED(c.result));
    EXPECT_EQ(VELDocumentServices::ListOpen().size(), SUCCEEDED(c.result) ? 1u : 0u);
    // Empties the session for the next case, which expects a count of exactly 0 or 1.
    VELDocumentServices::CloseAll();
  }
}

TEST_F(DocumentSessionTest, RefusesNullAndEmptyIds) {
  VELDocument* document = nullptr;
  EXPECT_EQ(VELDocumentServices::Open(nullptr, document, 0), E_INVALIDARG);
  VELBaseUnknown_var nullId = MakeId("\\\\server\\share\\a.model");  // no file path on any system
  ASSERT_EQ(As<VELIDocId>(nullId)->IsNull(), 1);
  // Open refuses a null id before it looks at the file system, so this is E_INVALIDARG and not the
  // E_FAIL of a missing file.
  EXPECT_EQ(VELDocumentServices::Open(As<VELIDocId>(nullId), document, 0), E_INVALIDARG);
  EXPECT_EQ(document, nullptr);
  EXPECT_TRUE(VELDocumentServices::ListOpen().empty());
}

TEST_F(DocumentSessionTest, ReopeningTheSameTextGivesTheSameDocument) {
  const std::string path = Make(Entry::File, "a.model");
  Make(Entry::File, "b.model");
  VELBaseUnknown_var firstId = MakeId(path);
  VELBaseUnknown_var sameTextId = MakeId(path);
  // Names the same file as firstId but joins the last part with a forward slash, so the identifier
  // text differs.
  VELBaseUnknown_var otherSpellingId = MakeId(Windows() + "/a.model");
  VELBaseUnknown_var otherFileId = MakeId(Windows("b.model"));

  VELDocument* first = nullptr;
  VELDocument* again = nullptr;
  VELDocument* otherSpelling = nullptr;
  VELDocument* otherFile = nullptr;
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(firstId), first, 0), S_OK);
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(sameTextId), again, 0), S_OK);
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(otherFileId), otherFile, 0), S_OK);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, otherFile);
  // The session goes by identifier text: another spelling of the same file is another document.
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(otherSpellingId), otherSpelling, 0), S_OK);
  EXPECT_NE(first, otherSpelling);

  // Opening order: the second opening of a.model neither adds an entry nor moves the first one.
  const std::vector<VELDocument*> expected = {first, otherFile, otherSpelling};
  EXPECT_EQ(VELDocumentServices::ListOpen(), expected);

  // The document keeps the id it was opened with.
  VELIDocId* kept = nullptr;
  ASSERT_EQ(again->GetDocId(kept), S_OK);
  // The id passed to the second opening is a different object with equal text; the session found
  // the record and left that id unused.
  EXPECT_EQ(kept, As<VELIDocId>(firstId));
  kept->Release();
}

TEST_F(DocumentSessionTest, DocumentDescribesItself) {
  const std::string path = Make(Entry::File, "a.model");
  VELBaseUnknown_var id = MakeId(path);
  VELDocument* document = nullptr;
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(id), document, 0), S_OK);

  // The display name is the native path, although the id was made from the Windows form.
  EXPECT_EQ(document->displayName(), Native("a.model").c_str());
  EXPECT_STREQ(document->IsA(), "VELDocument");
  void* queried = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_VELDocument, &queried), S_OK);
  EXPECT_EQ(queried, document);
  // One reference is the session's and one comes from the query; the release below gives back the
  // second only.
  EXPECT_EQ(document->GetRefCount(), 2u);
  document->Release();
}

TEST_F(DocumentSessionTest, LocksAreACountThatCannotGoBelowZero) {
  VELBaseUnknown_var id = MakeId(Make(Entry::File, "a.model"));
  VELDocument* document = nullptr;
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(id), document, 0), S_OK);
  EXPECT_EQ(document->GetLockCount(), 0);
  EXPECT_EQ(VELUnLockDocument(document), E_FAIL);
  EXPECT_EQ(document->GetLockCount(), 0);

  EXPECT_EQ(VELLockDocument(document), S_OK);
  EXPECT_EQ(VELLockDocument(document), S_OK);
  EXPECT_EQ(document->GetLockCount(), 2);
  EXPECT_EQ(VELUnLockDocument(document), S_OK);
  EXPECT_EQ(document->GetLockCount(), 1);
  EXPECT_EQ(VELUnLockDocument(document), S_OK);
  // Two locks were matched by two unlocks, so the third finds the count at zero and must fail
  // without making it negative.
  EXPECT_EQ(VELUnLockDocument(document), E_FAIL);
  EXPECT_EQ(document->GetLockCount(), 0);

  EXPECT_EQ(VELLockDocument(nullptr), E_INVALIDARG);
  EXPECT_EQ(VELUnLockDocument(nullptr), E_INVALIDARG);
}

TEST_F(DocumentSessionTest, RemoveDropsTheDocumentAndItsLocks) {
  VELBaseUnknown_var id = MakeId(Make(Entry::File, "a.model"));
  VELDocument* document = nullptr;
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(id), document, 0), S_OK);
  ASSERT_EQ(VELLockDocument(document), S_OK);
  // Our own reference keeps the document alive after the session lets it go.
  VELBaseUnknown_var keep = document;
  // The session's reference and the one held by keep. Without keep, Remove would drop the last
  // reference and the checks on document below would use a destroyed object.
  EXPECT_EQ(document->GetRefCount(), 2u);

  EXPECT_EQ(VELDocumentServices::Remove(document, 0), S_OK);
  EXPECT_EQ(document->GetRefCount(), 1u);
  EXPECT_TRUE(VELDocumentServices::ListOpen().empty());
  EXPECT_EQ(document->GetLockCount(), 0);
  EXPECT_EQ(VELLockDocument(document), E_FAIL);
  // The first removal blanked the record, so the session no longer finds the document and no
  // second reference is released.
  EXPECT_EQ(VELDocumentServices::Remove(document, 0), E_FAIL);
  EXPECT_EQ(VELDocumentServices::Remove(nullptr, 0), E_INVALIDARG);

  // Opening again makes a fresh document with no lock.
  VELDocument* reopened = nullptr;
  ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(id), reopened, 0), S_OK);
  // The old document is still held by keep, so its address cannot have been reused and differing
  // pointers do prove a new object.
  EXPECT_NE(reopened, document);
  EXPECT_EQ(reopened->GetLockCount(), 0);
}

// Enough documents to grow the session's indexes, and removals enough to compact it more than once.
TEST_F(DocumentSessionTest, ManyOpeningsAndRemovalsKeepTheOrderAndTheLookups) {
  // Both indexes start at 16 slots and grow when the 13th, 25th, 49th and 97th record is added, to
  // 32, 64, 128 and 256 slots.
  constexpr int kCount = 100;
  std::vector<VELBaseUnknown_var> ids;
  std::vector<VELDocument*> documents(kCount, nullptr);
  for (int i = 0; i < kCount; ++i) {
    ids.push_back(MakeId(Make(Entry::File, "d" + std::to_string(i) + ".model")));
    ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(ids[i]), documents[i], 0), S_OK);
  }
  std::vector<VELDocument*> expected;
  for (int i = 0; i < kCount; ++i) {
    // Takes out 34 of the 100 documents (0, 3, up to 99). As 68 is not more than 100, the records
    // stay as gaps, and the listing below has to skip them.
    if (i % 3 == 0) {
      EXPECT_EQ(VELDocumentServices::Remove(documents[i], 0), S_OK) << i;
      // The session held the only reference, so the pointer is dangling by now; Remove just looks
      // up its address, which nothing opened in between could have taken over.
      EXPECT_EQ(VELDocumentServices::Remove(documents[i], 0), E_FAIL) << i;
    } else {
      expected.push_back(documents[i]);
    }
  }
  EXPECT_EQ(VELDocumentServices::ListOpen(), expected);
  for (int i = 0; i < kCount; ++i) {
    VELDocument* again = nullptr;
    ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(ids[i]), again, 0), S_OK);
    if (i % 3 == 0) {
      // The gap is not refilled: the reopened document is appended, which brings the table to 134
      // records, 34 of them gaps.
      expected.push_back(again);  // a new document, last in order
    } else {
      EXPECT_EQ(again, documents[i]) << i;
      EXPECT_EQ(VELLockDocument(again), S_OK) << i;  // still in the session
    }
  }
  EXPECT_EQ(VELDocumentServices::ListOpen(), expected);
  std::vector<VELDocument*> left;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Removes 50 of 100. The 34th removal makes 68 gaps in 134 records, more than half, so the
    // table is compacted to 66 records in the middle of the loop; the remaining removals rely on
    // the refilled indexes.
    if (i % 2 == 0) {
      EXPECT_EQ(VELDocumentServices::Remove(expected[i], 0), S_OK) << i;
    } else {
      left.push_back(expected[i]);
    }
  }
  EXPECT_EQ(VELDocumentServices::ListOpen(), left);
  std::size_t found = 0;  // each document still in the session is found by its text again
  for (int i = 0; i < kCount; ++i) {
    VELDocument* again = nullptr;
    ASSERT_EQ(VELDocumentServices::Open(As<VELIDocId>(ids[i]), again, 0), S_OK);
    // Adds 1 when the opening gave back a document that had stayed and 0 when it made a new one,
    // whose address differs from those of all live documents.
    found += std::count(left.begin(), left.end(), again);
  }
  EXPECT_EQ(found, left.size());
  // The 50 documents that stayed and 50 new ones for the files whose documents were removed.
  EXPECT_EQ(VELDocumentServices::ListOpen().size(), static_cast<std::size_t>(kCount));
  VELDocumentServices::CloseAll();
  EXPECT_TRUE(VELDocumentServices::ListOpen().empty());
}

TEST_F(DocumentSessionTest, DocumentsHoldOneReferenceOnTheirIdUntilDropped) {
  VELBaseUnknown_var removedId = MakeId(Make(Entry::File, "a.model"));
  VELBaseUnknown_var closedId = MakeId(Make(Entry::File, "b.model"));
  VELIDocId* removed = As<VELIDocId>(removedId);
  VELIDocId* closed = As<VELIDocId>(closedId);
  ASSERT_EQ(removed->GetRefCount(), 1u);

  VELDocument* removedDocument = nullptr;
  VELDocument* closedDocument = nullptr;
  ASSERT_EQ(VELDocumentServices::Open(removed, removedDocument, 0), S_OK);
  ASSERT_EQ(VELDocumentServices::Open(closed, closedDocument, 0), S_OK);
  ASSERT_EQ(VELDocumentServices::Open(closed, closedDocument, 0), S_OK);
  // The handle and the document hold one each. Opening the second id twice adds no more, since the
  // second opening only finds the existing document.
  EXPECT_EQ(removed->GetRefCount(), 2u);
  EXPECT_EQ(closed->GetRefCount(), 2u);
  EXPECT_EQ(removedDocument->GetRefCount(), 1u);  // the session's only

  VELIDocId* fromDocument = nullptr;
  ASSERT_EQ(removedDocument->GetDocId(fromDocument), S_OK);
  // GetDocId adds a reference for its caller, on top of those of the handle and the document.
  EXPECT_EQ(removed->GetRefCount(), 3u);
  fromDocument->Release();

  EXPECT_EQ(VELDocumentServices::Remove(removedDocument, 0), S_OK);
  // Releasing the session's reference destroyed the document, and its destructor let go of the id;
  // only the handle is left. CloseAll must have the same effect on the other id below.
  EXPECT_EQ(removed->GetRefCount(), 1u);
  VELDocumentServices::CloseAll();
  EXPECT_EQ(closed->GetRefCount(), 1u);
  EXPECT_TRUE(VELDocumentServices::ListOpen().empty());
}

TEST_F(DocumentSessionTest, ConcurrentOpeningsOfOneFileShareOneDocument) {
  const std::string path = Make(Entry::File, "a.model");
  constexpr int kThreads = 8;
  // Each thread gets an id object of its own with the same text, so the sharing can come only from
  // the lookup by text.
  std::vector<VELBaseUnknown_var> ids;
  for (int i = 0; i < kThreads; ++i) ids.push_back(MakeId(path));
  std::vector<VELDocument*> documents(kThreads, nullptr);
  // Starts as failure, so a thread that stored no result would be noticed.
  std::vector<HRESULT> results(kThreads, E_FAIL);
  std::latch start(kThreads);  // all threads open at once, to make a race likely
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread writes only its own elements of results and documents, and they are read after
      // the joins, so the test needs no lock of its own.
      results[i] = VELDocumentServices::Open(As<VELIDocId>(ids[i]), documents[i], 0);
      if (SUCCEEDED(results[i])) VELLockDocument(documents[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(results[i], S_OK);
    EXPECT_EQ(documents[i], documents[0]);
  }
  ASSERT_EQ(VELDocumentServices::ListOpen().size(), 1u);
  // One lock per thread, 8 in all: a lower count would mean that increments were lost or that some
  // threads locked another document.
  EXPECT_EQ(documents[0]->GetLockCount(), kThreads);
}

}  // namespace
