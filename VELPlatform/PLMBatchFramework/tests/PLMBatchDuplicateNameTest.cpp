// Duplicate file names among the batch's documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PLMBatchFileServices.h"
#include "PLMBatchTestPrinting.h"
#include "VELBatchContext.h"
#include "VELTestSystem.h"

namespace {

// Hands document lists and a candidate name to XXXHandleDuplicateFileName and checks the result,
// the name and the counter that come back. Names clash by their file name part, whatever the case
// or directory, and a clash raises the counter and puts it before the last extension. The table
// covers the options and the folding, and the later tests call repeatedly on one context's list,
// where additions must be seen and lookups stay cheap.
VELListValVELUnicodeString ListOf(const std::vector<const char*>& iPaths) {
  VELListValVELUnicodeString list;
  for (const char* path : iPaths) list.Append(path);
  return list;
}

// With notListed set, one bearer of the name in the list is already a clash. With only listed set,
// the file is itself in the list, so it takes a second bearer. With both off nothing is renamed,
// and with both on notListed decides.
TEST(PLMBatchDuplicateName, OptionsCounterAndCaseFolding) {
  struct Case {
    const char* what;
    std::vector<const char*> documents;
    const char* name;
    int counter;
    int notListed, listed;
    HRESULT result;
    const char* expectedName;
    int expectedCounter;
  };
  const std::vector<const char*> ab = {"C:\\in\\a.model", "C:\\in\\b.model"};
  // For "retries past listed names" the counter goes from 0 to 1 and 2, whose names are both
  // listed in another case, and stops at 3 with x_3.model.
  const Case cases[] = {
      {"report name, free", ab, "c.model", 0, 1, 0, S_OK, "c.model", 0},
      {"report name, listed", ab, "b.model", 0, 1, 0, S_FALSE, "b_1.model", 1},
      {"counter goes on", ab, "b.model", 5, 1, 0, S_FALSE, "b_6.model", 6},
      {"written file, one bearer", ab, "b.model", 0, 0, 1, S_OK, "b.model", 0},
      {"written file, two bearers",
       {"C:\\x\\b.model", "C:\\y\\B.Model"},
       "b.model",
       0,
       0,
       1,
       S_FALSE,
       "b_1.model",
       1},
      {"both options off", ab, "a.model", 0, 0, 0, S_OK, "a.model", 0},
      {"not-listed option wins", ab, "a.model", 0, 1, 1, S_FALSE, "a_1.model", 1},
      {"case folding", {"C:\\in\\A.model"}, "a.MODEL", 0, 1, 0, S_FALSE, "a_1.MODEL", 1},
      {"full case folding",
       {"C:\\in\\Stra\xC3\x9F"
        "e.model"},
       "STRASSE.MODEL",
       0,
       1,
       0,
       kFullCaseMapping ? S_FALSE : S_OK,  // on Windows "ß" is no "SS"
       kFullCaseMapping ? "STRASSE_1.MODEL" : "STRASSE.MODEL",
       kFullCaseMapping ? 1 : 0},
      {"retries past listed names",
       {"C:\\in\\x.model", "C:\\in\\X_1.model", "C:\\o\\x_2.MODEL"},
       "x.model",
       0,
       1,
       0,
       S_FALSE,
       "x_3.model",
       3},
      {"no extension", {"C:\\in\\readme"}, "readme", 0, 1, 0, S_FALSE, "readme_1", 1},
      {"last dot only", {"C:\\in\\a.tar.gz"}, "a.tar.gz", 0, 1, 0, S_FALSE, "a.tar_1.gz", 1},
      {"directory part is not a file name", {"C:\\b.model\\x"}, "b.model", 0, 1, 0, S_OK, "b.model", 0},
      {"empty list", {}, "a.model", 0, 1, 0, S_OK, "a.model", 0},
  };
  for (const Case& c : cases) {
    // Name and counter are changed in place, so each row works on its own copies.
    VELUnicodeString name(c.name);
    int counter = c.counter;
    EXPECT_EQ(PLMBatchFileServices::XXXHandleDuplicateFileName(ListOf(c.documents), name, counter,
                                                               c.notListed, c.listed),
              c.result)
        << c.what;
    EXPECT_EQ(name, c.expectedName) << c.what;
    EXPECT_EQ(counter, c.expectedCounter) << c.what;
  }
}

TEST(PLMBatchDuplicateName, EmptyNameIsRefused) {
  VELUnicodeString name;
  int counter = 3;
  EXPECT_EQ(PLMBatchFileServices::XXXHandleDuplicateFileName(ListOf({"C:\\a"}), name, counter, 1, 0),
            E_INVALIDARG);
  // A refused call must not use up a number.
  EXPECT_EQ(counter, 3);
}

// The index lives on the context's buffer: documents appended after it was built are seen.
TEST(PLMBatchDuplicateName, DocumentsAddedLaterCollideToo) {
  VELBatchContext context;
  context.SetListOfDoc(ListOf({"C:\\in\\a.model"}));
  VELUnicodeString name("n.model");
  int counter = 0;
  // The name is free, so it stays n.model and the counter stays 0 for the second call.
  EXPECT_EQ(PLMBatchFileServices::XXXHandleDuplicateFileName(context.GetListOfDoc(), name, counter, 1, 0),
            S_OK);
  // Differs from n.model in case and directory, yet it is the same file name to the check.
  context.AddDoc("C:\\other\\N.model");
  EXPECT_EQ(PLMBatchFileServices::XXXHandleDuplicateFileName(context.GetListOfDoc(), name, counter, 1, 0),
            S_FALSE);
  EXPECT_EQ(name, "n_1.model");
}

// 100,000 calls on a 100,000-entry list: each must cost O(1) for this to finish (no timing asserted).
TEST(PLMBatchDuplicateName, ManyCallsOnALargeList) {
  constexpr int kDocuments = 100000;
  VELBatchContext context;
  for (int i = 0; i < kDocuments; ++i)
    context.AddDoc(VELUnicodeString("C:\\in\\doc" + std::to_string(i) + ".model"));
  // One counter runs through all calls: doc0.model becomes doc0_1.model, doc2.model becomes
  // doc2_2.model, and so on.
  int counter = 0;
  int kept = 0, renamed = 0;
  for (int i = 0; i < kDocuments; ++i) {
    VELUnicodeString name("doc" + std::to_string(i) + ".model");
    const int listed = i % 2;  // alternately a written file (kept) and a report name (renamed)
    // An odd document passes as a written file with a single bearer and is kept; an even one
    // passes as a report name and clashes with its own entry.
    const HRESULT result = PLMBatchFileServices::XXXHandleDuplicateFileName(context.GetListOfDoc(), name,
                                                                            counter, 1 - listed, listed);
    (result == S_OK ? kept : renamed) += 1;
  }
  EXPECT_EQ(kept, kDocuments / 2);
  EXPECT_EQ(renamed, kDocuments / 2);
  // Each rename takes exactly one number, because no generated name such as doc2_2.model is in the
  // list.
  EXPECT_EQ(counter, kDocuments / 2);
}

}  // namespace
