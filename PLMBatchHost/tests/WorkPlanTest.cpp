// The partition of a run's documents among workers: which documents must share one, and how the groups are
// spread. The folders are given in real form, as the placement of each document gives them.
#include <gtest/gtest.h>

#include "WorkPlan.h"

namespace {

using plmbatch::DocumentFolders;
using plmbatch::PlanWork;
using plmbatch::WorkFacts;

// A document read from iSource, written into iWrites (the folder it goes to last), named iName.
DocumentFolders Doc(const std::string& iSource, std::vector<std::string> iWrites,
                    const std::string& iName = "") {
  return {iSource, std::move(iWrites), iName};
}

// Sets the documents only. Host saves, unique names and the listed names keep their defaults, and
// a case that needs them sets them itself.
WorkFacts Facts(std::vector<DocumentFolders> iDocuments) {
  WorkFacts facts;
  facts.documents = std::move(iDocuments);
  return facts;
}

// One batch and the plan expected for it. The field what becomes the test's name through the
// generator at the end of the suite, so it must be unique and made of characters that GoogleTest
// accepts in a name.
struct SharingCase {
  const char* what;
  WorkFacts facts;
  std::vector<int> workerOf;  // with 4 asked
  const char* why;            // a part of the reason, when fewer than 4 are used
};

class Sharing : public ::testing::TestWithParam<SharingCase> {};

TEST_P(Sharing, DocumentsThatMayMeetShareAWorker) {
  const plmbatch::WorkPlan plan = PlanWork(GetParam().facts, 4);
  // Compares the worker numbers themselves, not just which documents are together: a plan that
  // swapped workers 0 and 1 would fail.
  EXPECT_EQ(plan.workerOf, GetParam().workerOf);
  EXPECT_EQ(plan.jobs.asked, 4);
  // An empty why is found at position 0 of any string, so such a case says nothing about the
  // reason.
  EXPECT_NE(plan.jobs.why.find(GetParam().why), std::string::npos) << plan.jobs.why;
  // Each worker's documents are in batch order.
  for (const auto& documents : plan.documentsOf)
    EXPECT_TRUE(std::is_sorted(documents.begin(), documents.end()));
}

// Each case isolates one cause for sharing. In AFolderInAnother, /o/x/y/z lies in /o/x and shares
// its worker, while /o/xy only begins with the same characters and stays apart. In
// EveryFolderTriedCounts, the first document is written last into /o/b, but /o/a, tried before,
// ties it to the second.
INSTANTIATE_TEST_SUITE_P(
    Batches, Sharing,
    ::testing::Values(
        SharingCase{"FoldersApart",
                    Facts({Doc("/v/a", {"/o/a"}), Doc("/v/b", {"/o/b"}), Doc("/v/c", {"/o/c"}),
                           Doc("/v/d", {"/o/d"})}),
                    {0, 1, 2, 3}, ""},
        SharingCase{"OneFolder", Facts({Doc("/v/a", {"/o/x"}), Doc("/v/b", {"/o/x"}), Doc("/v/c", {"/o/c"})}),
                    {0, 0, 1}, "2 groups"},
        SharingCase{"AFolderInAnother",
                    Facts({Doc("/v/a", {"/o/x"}), Doc("/v/b", {"/o/x/y/z"}), Doc("/v/c", {"/o/xy"})}), {0, 0, 1},
                    "lies in another"},
        SharingCase{"AFolderInTheRoot", Facts({Doc("/v/a", {"/"}), Doc("/v/b", {"/o"})}), {0, 0}, "lies in another"},
        SharingCase{"AFolderInADriveRoot", Facts({Doc("c:\\v\\a", {"c:\\"}), Doc("c:\\v\\b", {"c:\\o"})}), {0, 0},
                    "lies in another"},
        SharingCase{"ReadFromAFolderWrittenInto",
                    Facts({Doc("/v/a", {"/o/b"}), Doc("/o/b", {"/o/e"}), Doc("/v/c", {"/o/c"})}), {0, 0, 1},
                    "read from a folder"},
        SharingCase{"EveryFolderTriedCounts",
                    Facts({Doc("/v/a", {"/o/a", "/o/b"}), Doc("/v/b", {"/o/a"}), Doc("/v/c", {"/o/c"})}), {0, 0, 1},
                    "2 groups"},
        SharingCase{"NamesBorneTwiceMadeUnique",
                    [] {
                      // The folders are all apart, so only the names can bring documents together:
                      // "1.m" and "1.M" differ in case alone and are still expected to share
                      // worker 0.
                      WorkFacts facts = Facts({Doc("/v/a", {"/o/a"}, "1.m"), Doc("/v/b", {"/o/b"}, "1.M"),
                                               Doc("/v/c", {"/o/c"}, "3.m"), Doc("/v/d", {"/o/d"}, "4.m")});
                      facts.listedNames = {"1.m", "1.M", "3.m", "4.m"};
                      facts.uniqueNames = true;
                      return facts;
                    }(),
                    {0, 0, 1, 2}, "one counter"},
        SharingCase{"NamesBorneTwiceKeptInTheirTree",
                    [] {
                      // The same name twice, but uniqueNames is not set: the names then tie
                      // nothing together and the documents get workers 0 and 1.
                      WorkFacts facts = Facts({Doc("/v/a", {"/o/a"}, "1.m"), Doc("/v/b", {"/o/b"}, "1.m")});
                      facts.listedNames = {"1.m", "1.m"};
                      return facts;
                    }(),
                    {0, 1}, ""},
        SharingCase{"HostSavesIntoOneFolder",
                    [] {
                      // The common folder would be enough to join the two, as in OneFolder; what
                      // this case adds is that the reason must mention the host's saves.
                      WorkFacts facts = Facts({Doc("/v/a", {"/o/d"}), Doc("/v/b", {"/o/d"})});
                      facts.hostSaves = true;
                      return facts;
                    }(),
                    {0, 0}, "host saves"}),
    [](const ::testing::TestParamInfo<SharingCase>& iInfo) { return std::string(iInfo.param.what); });

// Changes one set of facts step by step, with folders that stay apart throughout, so the answer
// can only come from the flag or the names just changed.
TEST(WorkPlan, TheOrderAcrossGroupsMattersOnlyForTheCounterAndHostSaves) {
  WorkFacts facts = Facts({Doc("/v/a", {"/o/a"}, "1.m"), Doc("/v/b", {"/o/b"}, "2.m")});
  EXPECT_FALSE(PlanWork(facts, 4).ordered);
  facts.hostSaves = true;
  EXPECT_TRUE(PlanWork(facts, 4).ordered);
  // Switched off again, so that the repeated name alone must account for the order below.
  facts.hostSaves = false;
  facts.uniqueNames = true;
  facts.listedNames = {"1.m", "1.m"};
  // The document must bear the repeated name too, to agree with the list: both documents are now
  // called "1.m".
  facts.documents[1].name = "1.m";
  EXPECT_TRUE(PlanWork(facts, 4).ordered);
}

TEST(WorkPlan, GroupsGoLargestFirstToTheLeastLoadedWorker) {
  // Groups of 1, 3, 2 and 2 documents (folders a, b, c, d) on 2 workers: b (3) to 0, c (2) to 1, d (2) to
  // the lighter 1, a (1) to the lighter 0: 4 and 4.
  const WorkFacts facts =
      Facts({Doc("/v/a", {"/o/a"}), Doc("/v/b", {"/o/b"}), Doc("/v/b", {"/o/b"}), Doc("/v/b", {"/o/b"}),
             Doc("/v/c", {"/o/c"}), Doc("/v/c", {"/o/c"}), Doc("/v/d", {"/o/d"}), Doc("/v/d", {"/o/d"})});
  const plmbatch::WorkPlan plan = PlanWork(facts, 2);
  EXPECT_EQ(plan.workerOf, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1}));
  // The inverse of workerOf. Document 0 comes first for worker 0 although its group was placed
  // last, because each worker's list follows batch order, not the order of placement.
  EXPECT_EQ(plan.documentsOf, (std::vector<std::vector<std::size_t>>{{0, 1, 2, 3}, {4, 5, 6, 7}}));
  EXPECT_EQ(plan.jobs.used, 2);
  // As many workers are used as were asked, so there is no reason to give.
  EXPECT_EQ(plan.jobs.why, "");
  // Looks a written folder up in the finished plan; /o/e, into which no document goes, gives -1.
  EXPECT_EQ(plmbatch::WorkerOfFolder(plan, "/o/c"), 1);
  EXPECT_EQ(plmbatch::WorkerOfFolder(plan, "/o/e"), -1);
}

TEST(WorkPlan, NeverMoreWorkersThanDocumentsNorFewerThanOne) {
  // An empty batch still gets one worker, so a caller never has zero to deal with.
  EXPECT_EQ(PlanWork(Facts({}), 8).jobs.used, 1);
  const plmbatch::WorkPlan apart = PlanWork(Facts({Doc("/v/a", {"/o/a"}), Doc("/v/b", {"/o/b"})}), 8);
  EXPECT_EQ(apart.jobs.used, 2);
  // The reason is compared whole here: 8 workers were asked, and the 2 documents, though free to
  // run apart, can occupy only 2.
  EXPECT_EQ(apart.jobs.why, "the batch has 2 documents");
}

}  // namespace
