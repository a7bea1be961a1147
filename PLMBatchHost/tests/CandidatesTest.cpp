// Folder listings and name patterns of the candidates.
#include <gtest/gtest.h>

#include "Candidates.h"
#include "VELTempDirTest.h"

namespace plmbatch {
namespace {

TEST(Candidates, PatternsIgnoreLetterCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {{"PUMP.model", "*.model", true},
               {"pump.MODEL", "*.model", true},
               {"pump.model.old", "*.model", false},
               {"a.drw", "?.drw", true},
               {"ab.drw", "?.drw", false},
               {"ÉTÉ.model", "été.*", true},
               {"x", "*", true},
               {"", "*", true},
               {"abc", "a*c*", true}};
  for (const Case& c : cases)
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

class CandidatesOnDisk : public VELTempDirTest {};

TEST_F(CandidatesOnDisk, FoldersListSortedAndRecursiveOnlyWhenAsked) {
  WriteFile("src/b.model", "b");
  WriteFile("src/a.model", "a");
  WriteFile("src/notes.txt", "n");
  WriteFile("src/sub/c.MODEL", "c");
  BatchFile batch;
  batch.path = "b.xml";
  batch.folder = Native();
  batch.input.folders.push_back({Native("src"), false, {"*.model"}, 3, {}, false});
  std::vector<Candidate> flat, deep;
  std::string error;
  ASSERT_TRUE(CollectCandidates(batch, flat, error)) << error;
  ASSERT_EQ(flat.size(), 2u);
  EXPECT_EQ(flat[0].path, Windows("src/a.model"));
  EXPECT_EQ(flat[1].path, Windows("src/b.model"));

  batch.input.folders[0].recursive = true;
  ASSERT_TRUE(CollectCandidates(batch, deep, error)) << error;
  ASSERT_EQ(deep.size(), 3u);
  EXPECT_EQ(deep[2].path, Windows("src/sub/c.MODEL"));
}

TEST_F(CandidatesOnDisk, ANativeNameWithABackslashIsRefusedNotReinterpreted) {
#if defined(_WIN32)
  GTEST_SKIP() << "a Windows name cannot hold a backslash";
#endif
  WriteFile("src/odd\\name.model", "x");
  BatchFile batch;
  batch.path = "b.xml";
  batch.folder = Native();
  batch.input.folders.push_back({Native("src"), false, {}, 3, {}, false});
  std::vector<Candidate> found;
  std::string error;
  ASSERT_TRUE(CollectCandidates(batch, found, error)) << error;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].path.empty());
  EXPECT_NE(found[0].refusal.find("cannot be a Windows file name"), std::string::npos);
}

TEST_F(CandidatesOnDisk, AMissingFolderIsAnErrorWithItsLine) {
  BatchFile batch;
  batch.path = "b.xml";
  batch.folder = Native();
  batch.input.folders.push_back({Native("absent"), false, {}, 7, {}, false});
  std::vector<Candidate> found;
  std::string error;
  EXPECT_FALSE(CollectCandidates(batch, found, error));
  EXPECT_EQ(error.rfind("b.xml:7: cannot list the folder", 0), 0u) << error;
}

TEST_F(CandidatesOnDisk, RelativeDocumentsResolveAgainstTheBatchFolder) {
  BatchFile batch;
  batch.path = "b.xml";
  batch.folder = Native();
  batch.modified = false;
  batch.input.documents.push_back({"parts/a.model", std::nullopt, 2});
  batch.input.documents.push_back({"parts/b.model", true, 3});
  std::vector<Candidate> found;
  std::string error;
  ASSERT_TRUE(CollectCandidates(batch, found, error)) << error;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, Windows("parts/a.model"));
  EXPECT_FALSE(found[0].modified);
  EXPECT_TRUE(found[1].modified);
}

}  // namespace
}  // namespace plmbatch
