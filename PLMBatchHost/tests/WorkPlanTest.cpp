// The partition of a run's documents among workers: which documents must share one, and how the groups are
// spread.
#include <gtest/gtest.h>

#include "WorkPlan.h"

namespace {

using plmbatch::PlanWork;
using plmbatch::WorkFacts;

plmbatch::MappingFolders Line(const std::string& iIn, const std::string& iOut) {
  return {iIn, iOut};
}

// Documents listed as they are, with the lines given; with the tree kept, every OUT expected to be created.
WorkFacts Facts(std::vector<std::string> iDocuments, std::vector<plmbatch::MappingFolders> iLines,
                bool iKeepTree = true) {
  WorkFacts facts;
  facts.documents = iDocuments;
  facts.listed = iDocuments;
  facts.mapping = std::move(iLines);
  facts.keepFileTree = iKeepTree;
  facts.fallbackFolder = "D:\\inbox";
  facts.defaultFolder = "D:\\default";
  if (iKeepTree)
    for (const plmbatch::MappingFolders& line : facts.mapping) facts.expectedFolders.push_back(line.out);
  return facts;
}

struct SharingCase {
  const char* what;
  WorkFacts facts;
  std::vector<int> workerOf;  // with 4 asked
  const char* why;            // a part of the reason, when fewer than 4 are used
};

class Sharing : public ::testing::TestWithParam<SharingCase> {};

TEST_P(Sharing, DocumentsThatMayMeetShareAWorker) {
  const plmbatch::WorkPlan plan = PlanWork(GetParam().facts, 4);
  EXPECT_EQ(plan.workerOf, GetParam().workerOf);
  EXPECT_EQ(plan.jobs.asked, 4);
  EXPECT_NE(plan.jobs.why.find(GetParam().why), std::string::npos) << plan.jobs.why;
  // Each worker's documents are in batch order.
  for (const auto& documents : plan.documentsOf)
    EXPECT_TRUE(std::is_sorted(documents.begin(), documents.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Batches, Sharing,
    ::testing::Values(
        SharingCase{"FoldersApart",
                    Facts({"C:\\a\\1.m", "C:\\b\\1.m", "C:\\c\\1.m", "C:\\d\\1.m"},
                          {Line("C:\\a", "D:\\a"), Line("C:\\b", "D:\\b"), Line("C:\\c", "D:\\c"),
                           Line("C:\\d", "D:\\d")}),
                    {0, 1, 2, 3}, ""},
        SharingCase{"OneOutForTwoInsSpelledApart",
                    Facts({"C:\\a\\1.m", "C:\\b\\2.m", "C:\\c\\3.m"},
                          {Line("C:\\a", "D:\\x"), Line("C:\\b", "d:\\X\\"), Line("C:\\c", "D:\\c")}),
                    {0, 0, 1}, "2 groups"},
        SharingCase{"AFolderInAnother",
                    Facts({"C:\\a\\1.m", "C:\\b\\2.m", "C:\\c\\3.m"},
                          {Line("C:\\a", "D:\\x"), Line("C:\\b", "D:\\x\\y\\z"), Line("C:\\c", "D:\\c")}),
                    {0, 0, 1}, "lies in another"},
        SharingCase{"ReadFromAFolderWrittenInto",
                    Facts({"C:\\a\\1.m", "D:\\b\\2.m", "C:\\c\\3.m"},
                          {Line("C:\\a", "D:\\b"), Line("D:\\b", "D:\\e"), Line("C:\\c", "D:\\c")}),
                    {0, 0, 1}, "read from a folder"},
        SharingCase{"TheLastLineOfAFolderWhenNothingIsCreated",
                    Facts({"C:\\a\\1.m", "C:\\b\\2.m"},
                          {Line("C:\\a", "D:\\b"), Line("C:\\a", "D:\\a"), Line("C:\\b", "D:\\b")}, false),
                    {0, 1}, ""},
        // D:\a may not be created: the earlier line of C:\a is tried then.
        SharingCase{"EveryLineThatMayBeTriedWhenFoldersAreCreated",
                    [] {
                      WorkFacts facts = Facts({"C:\\a\\1.m", "C:\\b\\2.m"}, {Line("C:\\a", "D:\\b"),
                                                                           Line("C:\\a", "D:\\a"),
                                                                           Line("C:\\b", "D:\\b")});
                      facts.expectedFolders = {"D:\\b"};
                      return facts;
                    }(),
                    {0, 0}, "1 group"},
        SharingCase{"NamesBorneTwiceInAFlatTarget",
                    Facts({"C:\\a\\1.m", "C:\\b\\1.M", "C:\\c\\3.m", "C:\\d\\4.m"},
                          {Line("C:\\a", "D:\\a"), Line("C:\\b", "D:\\b"), Line("C:\\c", "D:\\c"),
                           Line("C:\\d", "D:\\d")},
                          false),
                    {0, 0, 1, 2}, "one counter"},
        SharingCase{"NoLineGoesToTheFallbackFolder",
                    Facts({"C:\\a\\1.m", "C:\\e\\2.m", "C:\\f\\3.m"}, {Line("C:\\a", "D:\\a")}), {1, 0, 0},
                    "2 groups"},
        SharingCase{"HostSavesIntoOneFolder",
                    [] {
                      WorkFacts facts = Facts({"C:\\a\\1.m", "C:\\b\\2.m"},
                                              {Line("C:\\a", "D:\\a"), Line("C:\\b", "D:\\b")});
                      facts.hostSaves = true;
                      return facts;
                    }(),
                    {0, 0}, "host saves"}),
    [](const ::testing::TestParamInfo<SharingCase>& iInfo) { return std::string(iInfo.param.what); });

TEST(WorkPlan, AFolderThatMayNotBeCreatedSharesTheFallbackFolder) {
  WorkFacts facts =
      Facts({"C:\\a\\1.m", "C:\\b\\2.m", "C:\\e\\3.m"}, {Line("C:\\a", "D:\\a"), Line("C:\\b", "D:\\b")});
  facts.expectedFolders = {"D:\\a"};  // D:\b is unsure
  const plmbatch::WorkPlan plan = PlanWork(facts, 4);
  EXPECT_EQ(plan.workerOf, (std::vector<int>{1, 0, 0}));
  EXPECT_NE(plan.jobs.why.find("fallback folder"), std::string::npos) << plan.jobs.why;
}

TEST(WorkPlan, GroupsGoLargestFirstToTheLeastLoadedWorker) {
  // Groups of 1, 3, 2 and 2 documents (folders a, b, c, d) on 2 workers: b (3) to 0, c (2) to 1, d (2) to
  // the lighter 1, a (1) to the lighter 0: 4 and 4.
  const WorkFacts facts =
      Facts({"C:\\a\\1.m", "C:\\b\\1.m", "C:\\b\\2.m", "C:\\b\\3.m", "C:\\c\\1.m", "C:\\c\\2.m", "C:\\d\\1.m",
             "C:\\d\\2.m"},
            {Line("C:\\a", "D:\\a"), Line("C:\\b", "D:\\b"), Line("C:\\c", "D:\\c"), Line("C:\\d", "D:\\d")});
  const plmbatch::WorkPlan plan = PlanWork(facts, 2);
  EXPECT_EQ(plan.workerOf, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(plan.documentsOf, (std::vector<std::vector<std::size_t>>{{0, 1, 2, 3}, {4, 5, 6, 7}}));
  EXPECT_EQ(plan.jobs.used, 2);
  EXPECT_EQ(plan.jobs.why, "");
}

TEST(WorkPlan, NeverMoreWorkersThanDocumentsNorFewerThanOne) {
  EXPECT_EQ(PlanWork(Facts({}, {}), 8).jobs.used, 1);
  const plmbatch::WorkPlan two = PlanWork(Facts({"C:\\a\\1.m", "C:\\b\\1.m"}, {}, true), 8);
  EXPECT_EQ(two.jobs.used, 1);  // both go to the fallback folder
  const plmbatch::WorkPlan apart =
      PlanWork(Facts({"C:\\a\\1.m", "C:\\b\\2.m"}, {Line("C:\\a", "D:\\a"), Line("C:\\b", "D:\\b")}), 8);
  EXPECT_EQ(apart.jobs.used, 2);
  EXPECT_EQ(apart.jobs.why, "the batch has 2 documents");
}

}  // namespace
