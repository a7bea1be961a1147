// Where the partition takes each document to be written, on a plan of the real disk: the folders the
// placement would make (several levels, each planned on the one planned before it) and the lines it would
// pass over on the way, and nothing made meanwhile.
#include <filesystem>

#include <gtest/gtest.h>

#include "ReceivingFolders.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace plmbatch {
namespace {

class ReceivingFoldersOnAPlan : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    if (!velos::MapDrive('C', Native("vault")).ok() || !velos::MapDrive('D', Native("out")).ok())
      GTEST_SKIP() << "the drive letters are the system's own here";
    std::filesystem::create_directories(Native("vault/src/a"));
    std::filesystem::create_directories(Native("vault/src/c"));
    std::filesystem::create_directories(Native("out/rel"));
    std::filesystem::create_directories(Native("out/inbox"));
    WriteFile("out/rel/blocked", "a file where a folder goes");
  }
  void TearDown() override {
    velos::ResetDriveMap();
    VELTempDirTest::TearDown();
  }
};

TEST_F(ReceivingFoldersOnAPlan, EachDocumentWritesWhereItsPlacementWouldGoAndNothingIsMade) {
  ReceivingSetup setup;
  setup.keepFileTree = true;
  setup.fallbackFolder = "D:\\inbox";
  // a: two levels to make, the second in the first. c: its last line cannot be used (a file is on its way):
  // passed over for the earlier one.
  for (const char* line :
       {"IN=C:\\src\\a OUT=D:\\rel\\new\\deep RES=x", "IN=C:\\src\\c OUT=D:\\rel\\c1 RES=x",
        "IN=C:\\src\\c OUT=D:\\rel\\blocked\\c2 RES=x"})
    setup.lines.Append(VELUnicodeString(line));
  const WorkFacts facts =
      ReceivingFactsOf({"C:\\src\\a\\A.model", "C:\\src\\c\\C.model"}, VELListValVELUnicodeString(), setup);
  ASSERT_EQ(facts.documents.size(), 2u);
  // With the levels its placement makes: a document that makes a folder in one of them goes to its worker.
  EXPECT_EQ(facts.documents[0].writes,
            (std::vector<std::string>{RealFolder("D:\\rel\\new\\deep"), RealFolder("D:\\rel\\new")}));
  EXPECT_EQ(facts.documents[1].writes,
            (std::vector<std::string>{RealFolder("D:\\rel\\blocked\\c2"), RealFolder("D:\\rel\\c1")}));
  EXPECT_EQ(facts.documents[1].source, RealFolder("C:\\src\\c"));
  EXPECT_FALSE(Exists("out/rel/new"));
  EXPECT_FALSE(Exists("out/rel/c1"));
}

}  // namespace
}  // namespace plmbatch
