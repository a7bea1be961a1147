// Every failure the copy path must survive, injected through the OS layer's test seam into a real batch
// run in this process: for each kind of system call, the 1st, 2nd, ... call of the run fails, until the
// batch no longer reaches the fault. After each run the invariants hold on every file of the tree, and the
// failing document is reported as failed with its reason while the other documents were written.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "InProcessBatch.h"
#include "ReliabilityTree.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using velos::testing::CallCount;
using velos::testing::ClearFaults;
using velos::testing::FailNth;
using velos::testing::Op;

// Targets that exist (larger and smaller than the new content), one that does not, and one in a folder
// the batch creates; the first is several copy buffers long.
std::vector<TreeFile> Documents() {
  return {
      {"parts", "A.model", Pattern(3 * 1024 * 1024 + 5, 1), Pattern(2 * 1024 * 1024, 2)},
      {"parts", "B.model", Pattern(4000, 3), Pattern(100000, 4)},
      {"parts", "C.model", Pattern(70000, 5), std::nullopt},
      {"drawings", "D.model", Pattern(5000, 6), std::nullopt},
  };
}

struct Sweep {
  const char* name;
  Op op;
  int error;
  bool onlyDurable = false;  // only with durable copies (the others run both without and with)
  bool noInKernelCopy =
      false;  // as on a file system without reflink and copy_file_range: the read/write loop
  bool namedTemporaries = false;  // as on a file system without unnamed temporary files
};

const Sweep kSweeps[] = {
    {"Open", Op::Open, EACCES},
    {"Read", Op::Read, EIO, false, true},
    {"Write", Op::Write, ENOSPC, false, true},
    {"CopyRange", Op::CopyRange, EIO},
    {"Sync", Op::Sync, EIO, true},
    {"Rename", Op::Rename, EIO},
    {"MakeDir", Op::MakeDir, EACCES},
    {"Link", Op::Link, EIO},
    {"OpenNamedTemporaries", Op::Open, EACCES, false, false, true},
    {"SyncNamedTemporaries", Op::Sync, EIO, true, false, true},
    {"RenameNamedTemporaries", Op::Rename, EIO, false, false, true},
    {"LinkNamedTemporaries", Op::Link, EIO, false, false, true},
    {"SetMode", Op::SetMode, EPERM},
    {"SetTimes", Op::SetTimes, EPERM},
    {"Close", Op::Close, EIO},
    {"LockNamedTemporaries", Op::Lock, EMFILE, false, false, true},
};

void PrintTo(const Sweep& iSweep, std::ostream* oOut) {
  *oOut << iSweep.name;
}

class FaultInjection : public VELTempDirTest, public ::testing::WithParamInterface<Sweep> {
 protected:
  void TearDown() override {
    ClearFaults();
    VELTempDirTest::TearDown();
  }
};

// A sweep over the links a batch makes, then one as on a file system without an exclusive rename: there
// the Nth rename answers EINVAL, and the link that may then stand in for it fails.
enum class Phase { Plain, NoExclusiveRename };

void Arm(const Sweep& iSweep, Phase iPhase, int iNth) {
  ClearFaults();
  if (iSweep.noInKernelCopy) FailNth(Op::CopyRange, 1, EXDEV, /*sticky=*/true);
  // Where the exclusive rename is missing, the copies are named files too (on a file system with both
  // missing), so that every link is the one that stands in for a rename.
  if (iSweep.namedTemporaries || iPhase == Phase::NoExclusiveRename) {
    FailNth(Op::TempFile, 1, EOPNOTSUPP, /*sticky=*/true);
  }
  if (iPhase == Phase::NoExclusiveRename) {
    FailNth(Op::Rename, iNth, EINVAL);
    FailNth(Op::Link, 1, iSweep.error);
  } else {
    FailNth(iSweep.op, iNth, iSweep.error);
  }
}

// The kind of call the sweep counts.
Op Counted(const Sweep& iSweep, Phase iPhase) {
  return iPhase == Phase::NoExclusiveRename ? Op::Rename : iSweep.op;
}

// Whether a call of the sweep's own kind failed.
bool KindFailed(const Sweep& iSweep, Phase iPhase, int iNth) {
  return iPhase == Phase::NoExclusiveRename ? CallCount(Op::Link) >= 1 : CallCount(iSweep.op) >= iNth;
}

TEST_P(FaultInjection, EveryCallOfTheKindFailsInTurnAndNothingIsLost) {
  const Sweep& sweep = GetParam();
  int runs = 0, injected = 0;
  struct Setting {
    Phase phase;
    bool durable;
    bool renamedFlat;
  };
  std::vector<Setting> settings;
  for (const bool durable : {false, true}) {
    if (!durable && sweep.onlyDurable) continue;
    settings.push_back({Phase::Plain, durable, false});
    if (sweep.op == Op::Link) settings.push_back({Phase::NoExclusiveRename, durable, false});
  }
  // Renamed documents in flat targets, where the replaced files bear the new names.
  settings.push_back({Phase::Plain, sweep.onlyDurable, true});
  for (const auto& [phase, durable, renamedFlat] : settings) {
    for (int nth = 1; nth <= 400; ++nth) {
      const std::string root = Native("run-" + std::to_string(nth));
      fs::create_directories(root);
      ReliabilityTree tree(root, Documents());
      tree.Create({.durable = durable, .renamedFlat = renamedFlat});

      const InProcessRun run = RunInProcess(tree.BatchPath(), {}, [&] { Arm(sweep, phase, nth); });
      // Whether the run reached the armed fault, and whether it went past the last call of the kind.
      const bool kindFailed = KindFailed(sweep, phase, nth);
      // Without an exclusive rename, the first link fails wherever it comes: the back-up of a replaced
      // file takes its name by a link before any rename.
      const bool reached =
          CallCount(Counted(sweep, phase)) >= nth || (phase == Phase::NoExclusiveRename && kindFailed);
      const bool exhausted = CallCount(Counted(sweep, phase)) < nth;
      ClearFaults();
      ASSERT_TRUE(run.prepared) << run.error;
      ++runs;
      injected += kindFailed;
      const std::string where = std::string(sweep.name) + (durable ? " (durable)" : "") +
                                (renamedFlat ? " (renamed, flat)" : "") +
                                (phase == Phase::NoExclusiveRename ? " (no exclusive rename)" : "") +
                                " call " + std::to_string(nth) + " failing: ";

      for (const std::string& problem : tree.Problems(Moment::AfterFailure))
        ADD_FAILURE() << where << problem;
      const plmbatch::RunResult& result = run.result;
      // The one failure a run reports as a whole: the sync of the names at the end of a durable run.
      const bool namesNotSynced =
          result.fatal.rfind("the copies are in place but could not be synced", 0) == 0;
      EXPECT_TRUE(result.fatal.empty() || (durable && namesNotSynced)) << where << result.fatal;
      const int casualties = result.summary.refused + result.summary.failed;
      if (namesNotSynced) {
        EXPECT_EQ(casualties, 0) << where << "every copy was in place before the sync";
        EXPECT_EQ(result.exitCode, 2) << where << "a run whose names were not synced fails";
      }
      // A failed sync of a copy fails its document; one that failed none was the sync of a folder, after the
      // copies: the run fails as a whole.
      if (durable && sweep.op == Op::Sync && kindFailed && casualties == 0) {
        EXPECT_TRUE(namesNotSynced) << where << "the folders were not synced, yet the run did not fail";
      }
      EXPECT_LE(casualties, 1) << where << "one failed call fails one document at most";
      EXPECT_EQ(result.summary.written, 4 - casualties) << where << "the other documents go on";
      if (!reached) {
        EXPECT_EQ(casualties, 0) << where << "no fault, no failure";
      }
      for (const plmbatch::DocumentResult& doc : result.documents) {
        for (const TreeFile& file : tree.Files()) {
          if (doc.id != tree.SourceId(file)) continue;
          if (plmbatch::IsWritten(doc.save.status)) {
            EXPECT_EQ(ReadContent(tree.TargetPath(file)), file.newContent) << where << doc.id << " written";
          }
        }
        const std::string failure = FailureText(doc);
        if (doc.opened && doc.save.status == PLMBatchSaveStatus::Failed) {
          EXPECT_FALSE(doc.save.reason.empty())
              << where << doc.id << " failed without saying why: " << failure;
        }
      }
      fs::remove_all(root);
      if (exhausted) break;
    }
  }
  EXPECT_GT(injected, 0) << sweep.name << ": the batch never made such a call";
  std::printf("[ figures  ] %s: %d runs, %d faults injected\n", sweep.name, runs, injected);
}

INSTANTIATE_TEST_SUITE_P(EachKindOfCall, FaultInjection, ::testing::ValuesIn(kSweeps),
                         [](const ::testing::TestParamInfo<Sweep>& iInfo) { return iInfo.param.name; });

// The host's own save over a present file, replacing and back-ups on: the provider backs the file up by a
// copy, then the host replaces it. Every open, then every link, of the run from the Nth on fails: the file is
// never replaced without its back-up.
class HostSaveFaults : public VELTempDirTest {
 protected:
  void TearDown() override {
    ClearFaults();
    VELTempDirTest::TearDown();
  }

  // Under iRoot: a new release of PUMP.model over the old one at D:\rel, and the host's save of it with
  // replacing and back-ups on.
  void WriteRelease(const std::string& iRoot) {
    WriteContent(Native(iRoot + "vault/src/PUMP.model"), "new release");
    WriteContent(Native(iRoot + "out/rel/PUMP.model"), "old release");
    WriteContent(Native(iRoot + "batch.xml"),
                 "<Batch owner=\"0\" modified=\"yes\">\n"
                 "  <Drive letter=\"C\" root=\"vault\"/>\n"
                 "  <Drive letter=\"D\" root=\"out\"/>\n"
                 "  <MappingDirectory key=\"\\ PLMBATCH \\\">D:\\inbox</MappingDirectory>\n"
                 "  <MappingDirectory key=\"\\ DEFAULT \\\">D:\\rel</MappingDirectory>\n"
                 "  <Input provider=\"File\"><Document>C:\\src\\PUMP.model</Document></Input>\n"
                 "  <Output provider=\"File\" save=\"host\">\n"
                 "    <Tag name=\"File_replace\"><Value>Yes</Value></Tag>\n"
                 "    <Tag name=\"SaveBackUpData\"><Value>Yes</Value></Tag>\n"
                 "  </Output>\n"
                 "</Batch>\n");
  }
};

TEST_F(HostSaveFaults, AFileIsNeverReplacedWithoutItsBackUp) {
  int backUpFailed = 0;  // runs where the document failed with nothing backed up and nothing replaced
  for (const auto& [op, error] : {std::pair{Op::Open, EACCES}, std::pair{Op::Link, EIO}}) {
    for (int nth = 1; nth <= 100; ++nth) {
      const std::string root = "run-" + std::to_string(nth);
      WriteRelease(root + "/");
      const InProcessRun run =
          RunInProcess(Native(root + "/batch.xml"), {}, [&] { FailNth(op, nth, error, /*sticky=*/true); });
      const bool exhausted = CallCount(op) < nth;
      ClearFaults();
      ASSERT_TRUE(run.prepared) << run.error;
      const std::string where = std::string(op == Op::Open ? "open " : "link ") + std::to_string(nth) + ": ";

      std::vector<std::string> backUps;
      for (const auto& entry : fs::directory_iterator(Native(root + "/out/rel"))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("PUMP.model.DLC.", 0) == 0)
          backUps.push_back(ReadContent(entry.path().string()).value_or(""));
      }
      const std::optional<std::string> target = ReadContent(Native(root + "/out/rel/PUMP.model"));
      if (target != "old release") {
        EXPECT_EQ(target, "new release") << where;
        EXPECT_EQ(backUps, std::vector<std::string>{"old release"})
            << where << "replaced without its back-up";
      }
      // A run in which every way to keep the replaced file failed: the host wrote nothing and the document
      // failed. (A back-up copy that fails alone leaves the write to keep the file as it replaces it.)
      const bool failed =
          !run.result.documents.empty() && run.result.documents[0].save.status == PLMBatchSaveStatus::Failed;
      if (failed && target == "old release" && backUps.empty()) ++backUpFailed;
      if (failed) {
        EXPECT_FALSE(run.result.documents[0].save.reason.empty()) << where << "failed without saying why";
      }
      fs::remove_all(Native(root));
      if (exhausted) break;
    }
  }
  EXPECT_GT(backUpFailed, 0) << "no fault ever stopped the back-up";
}

// A host save whose name the provider's back-up copy found taken, but the host's check then found free
// (another run moved the file away), meets a newcomer just before its copy takes the name: the name is
// looked at again, and the newcomer is replaced as any present file, kept under a back-up name of its own.
TEST_F(HostSaveFaults, ANewcomerAtANameFoundFreeIsKeptUnderABackUpName) {
  WriteRelease("");
  using velos::testing::AtNext;
  const auto placement = velos::testing::Moment::BeforePlacement;
  // The first placement is that of the provider's back-up copy of the file; the second the host's copy.
  const InProcessRun run = RunInProcess(Native("batch.xml"), {}, [&] {
    AtNext(placement, [&] {
      fs::rename(Native("out/rel/PUMP.model"), Native("out/moved.model"));
      AtNext(placement, [&] { WriteContent(Native("out/rel/PUMP.model"), "newcomer"); });
    });
  });
  AtNext(placement, {});
  ASSERT_TRUE(run.prepared) << run.error;
  ASSERT_EQ(run.result.documents.size(), 1u);
  EXPECT_EQ(run.result.documents[0].save.status, PLMBatchSaveStatus::Replaced)
      << FailureText(run.result.documents[0]);
  EXPECT_EQ(ReadContent(Native("out/rel/PUMP.model")), "new release");
  EXPECT_EQ(ReadContent(Native("out/moved.model")), "old release");
  std::multiset<std::string> backUps;
  for (const auto& entry : fs::directory_iterator(Native("out/rel"))) {
    if (entry.path().filename().string().rfind("PUMP.model.DLC.", 0) == 0)
      backUps.insert(ReadContent(entry.path().string()).value_or(""));
  }
  EXPECT_EQ(backUps, (std::multiset<std::string>{"old release", "newcomer"}));
  EXPECT_EQ(run.result.documents[0].save.backUps.size(), 2u) << "every back-up made is told";
}

}  // namespace
}  // namespace reliability
