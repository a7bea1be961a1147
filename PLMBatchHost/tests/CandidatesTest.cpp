// Folder listings and name patterns of the candidates.
#include <filesystem>

#include <gtest/gtest.h>

#include "BatchFile.h"
#include "Candidates.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace plmbatch {
namespace {

// Checks how the inputs of a batch become candidates: MatchesPattern on single names, then
// CollectCandidates on folders and documents laid out in a temporary directory. Most cases fill a
// BatchFile by hand, and two go through ParseBatchText to cover how pattern lists are read. A file
// or link that cannot be used stays in the result with a refusal, while a folder that cannot be
// listed fails the whole call. The case with links also maps a drive, which is state outside the
// test and has to be reset.
TEST(Candidates, PatternsIgnoreLetterCase) {
  // A pattern must cover the whole name, so "*.model" does not match "pump.model.old". '?' takes
  // one character, while '*' may take none: in "a*c*" against "abc" the first takes "b" and the
  // last nothing. Letter case is ignored beyond ASCII too, as with "É" and "é".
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

// b.model is written before a.model, so the order found comes from sorting and not from creation.
// The flat list leaves out notes.txt by its pattern and sub because it is not recursive.
TEST_F(CandidatesOnDisk, FoldersListSortedAndRecursiveOnlyWhenAsked) {
  WriteFile("src/b.model", "b");
  WriteFile("src/a.model", "a");
  WriteFile("src/notes.txt", "n");
  WriteFile("src/sub/c.MODEL", "c");
  BatchFile batch;
  batch.path = "b.xml";
  batch.folder = Native();
  // The 3 is the line of the <Folder> element, which CollectCandidates puts in its messages.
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
  // Files of a subfolder come after those of the folder itself, and "*.model" takes c.MODEL as
  // well.
  EXPECT_EQ(deep[2].path, Windows("src/sub/c.MODEL"));
}

TEST_F(CandidatesOnDisk, ANativeNameWithABackslashIsRefusedNotReinterpreted) {
#if defined(_WIN32)
  GTEST_SKIP() << "a Windows name cannot hold a backslash";
#endif
  // On POSIX this is one file in src. Read as a Windows path it would name name.model in a folder
  // odd, which is another file.
  WriteFile("src/odd\\name.model", "x");
  BatchFile batch;
  batch.path = "b.xml";
  batch.folder = Native();
  batch.input.folders.push_back({Native("src"), false, {}, 3, {}, false});
  std::vector<Candidate> found;
  std::string error;
  // One bad name does not fail the call. The candidate is kept with an empty path and its refusal,
  // so code that uses candidates must look at the refusal first.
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
  // rfind from position 0 tests that the message starts with this text. What follows it is left
  // open.
  EXPECT_EQ(error.rfind("b.xml:7: cannot list the folder", 0), 0u) << error;
}

// The first document has no value of its own and takes No from the batch; the second keeps its
// Auto. Neither file is written here, so collecting named documents does not require them to
// exist.
TEST_F(CandidatesOnDisk, RelativeDocumentsResolveAgainstTheBatchFolder) {
  BatchFile batch;
  batch.path = "b.xml";
  batch.folder = Native();
  batch.modified = plmbatch::Modified::No;
  batch.input.documents.push_back({"parts/a.model", std::nullopt, 2});
  batch.input.documents.push_back({"parts/b.model", plmbatch::Modified::Auto, 3});
  std::vector<Candidate> found;
  std::string error;
  ASSERT_TRUE(CollectCandidates(batch, found, error)) << error;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, Windows("parts/a.model"));
  EXPECT_EQ(found[0].modified, plmbatch::Modified::No);
  EXPECT_EQ(found[1].modified, plmbatch::Modified::Auto);
}

#if !defined(_WIN32)
// A loop (a link to its own folder), a link out of the drive's root, a second way to a folder, exclude and
// blanks around ';' in include: each folder is listed once, links only when asked, with each refusal said.
TEST_F(CandidatesOnDisk, LinksToFoldersAreFollowedOnlyWhenAskedAndEachFolderOnce) {
  namespace fs = std::filesystem;
  WriteFile("vault/src/A.model", "a");
  WriteFile("vault/src/B.drw", "b");
  WriteFile("vault/src/B.drw.bak", "old");
  WriteFile("vault/src/sub/C.model", "c");
  WriteFile("vault/src/sub/C.tmp.model", "t");
  WriteFile("outside/secret.model", "s");
  // A relative target is resolved from the folder that holds the link, so "." leads back to
  // vault/src and "sub" below to vault/src/sub.
  fs::create_directory_symlink(".", Native("vault/src/loop"));
  fs::create_directory_symlink(Native("outside"), Native("vault/src/escape"));
  fs::create_directory_symlink("sub", Native("vault/src/again"));
  // C: stands for vault, so C:\src is vault/src and the folder outside cannot be reached on C:
  // except through the escape link.
  ASSERT_TRUE(velos::MapDrive('C', Native("vault")).ok());
  const std::string text =
      "<Batch>\n<Input provider=\"File\">\n"
      "<Folder recursive=\"yes\" include=\" *.model ;\t*.drw \" exclude=\"*.tmp.*\">C:\\src</Folder>\n"
      "<Folder recursive=\"yes\" follow-links=\"yes\" include=\"*.model\">C:\\src</Folder>\n"
      "</Input></Batch>";
  BatchFile batch;
  std::string error;
  ASSERT_TRUE(ParseBatchText(text, "b.xml", Native(), batch, error)) << error;
  EXPECT_EQ(batch.input.folders[0].include, (std::vector<std::string>{"*.model", "*.drw"}));
  std::vector<Candidate> found;
  // A failed ASSERT leaves the test at once, so the result is held until the drive map is reset
  // and the mapping does not reach later tests.
  const bool collected = CollectCandidates(batch, found, error);
  velos::ResetDriveMap();
  ASSERT_TRUE(collected) << error;

  std::vector<std::string> seen;
  for (const Candidate& c : found)
    seen.push_back(c.refusal.empty() ? c.path : fs::path(c.written).filename().string() + ": " + c.refusal);
  // In each folder the files come first, then subfolders and links by name. When links are
  // followed, "again" sorts before "sub", so the files are listed under again and sub is the one
  // refused. C.tmp.model appears only there, as the second <Folder> has no exclude. A.model
  // appears twice because each <Folder> element keeps its own record of what it has listed.
  const std::vector<std::string> expected = {
      // Not following: every link to a folder is refused, the rest listed once.
      "C:\\src\\A.model", "C:\\src\\B.drw", "again: a link to a folder, not followed",
      "escape: a link to a folder, not followed", "loop: a link to a folder, not followed",
      "C:\\src\\sub\\C.model",
      // Following: out of the drive's root too, but the loop and the second way to sub are not listed again.
      "C:\\src\\A.model", "C:\\src\\again\\C.model", "C:\\src\\again\\C.tmp.model",
      "C:\\src\\escape\\secret.model", "loop: a link to a folder listed already (a loop), not followed",
      "sub: a folder listed already through a link, not listed again"};
  EXPECT_EQ(seen, expected);
}
#endif

// The comma is refused while parsing, before any folder is listed, so a wrong separator is
// reported with its line and does not simply match no files.
TEST(BatchFile, PatternListsSeparatedByCommasAreRefused) {
  BatchFile batch;
  std::string error;
  EXPECT_FALSE(
      ParseBatchText("<Batch>\n<Input provider=\"File\">\n<Folder include=\"*.model, "
                     "*.drw\">C:\\src</Folder></Input></Batch>",
                     "b.xml", "/tmp", batch, error));
  EXPECT_NE(error.find("b.xml:3: attribute \"include\" separates its patterns with ';', not ','"),
            std::string::npos)
      << error;
}

}  // namespace
}  // namespace plmbatch
