// kill -9 at random instants: the real plmbatch copies a few hundred files with replacing and back-ups on
// and is killed at a random moment of its run. The invariants must hold on what it leaves; running the
// same batch again must end with every target new, the back-ups left by the killed run unchanged, the old
// content of every target in a back-up, and no temporary file.
//
// PLMBATCH_CRASH_TRIALS (default 4) sets the number of trials, PLMBATCH_CRASH_FILES (default 300) the
// files per trial, PLMBATCH_CRASH_SEED the random seed (printed, to replay a trial).
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ProgramRun.h"
#include "ReliabilityTree.h"
#include "VELTempDirTest.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The files of a trial unless PLMBATCH_CRASH_FILES says: fewer in a sanitizer build, whose runs are slower.
#if defined(VEL_SANITIZED_BUILD)
constexpr int kDefaultFiles = 100;
#else
constexpr int kDefaultFiles = 300;
#endif

int Setting(const char* iName, int iDefault) {
  const char* text = std::getenv(iName);
  return text != nullptr && *text != '\0' ? std::atoi(text) : iDefault;
}

// Sizes from 1 KiB to 64 KiB, with one file in ten of 1 MiB so that kills land inside copies too.
std::vector<TreeFile> ManyDocuments(int iCount, unsigned iSeed) {
  std::mt19937 random(iSeed);
  std::vector<TreeFile> files;
  for (int i = 0; i < iCount; ++i) {
    const std::size_t size = i % 10 == 0 ? 1024 * 1024 : 1024 + random() % (64 * 1024);
    TreeFile file{i % 7 == 0 ? "drawings" : "parts", "F" + std::to_string(1000 + i) + ".model",
                  Pattern(size, iSeed + 2 * static_cast<unsigned>(i)), std::nullopt};
    // Two targets in three exist already (none in the folder the batch creates), never of the new one's size:
    // written within one tick of the file system's clock, an earlier release of that size would have the
    // release's size and time, which undo cannot tell from the release itself (README, "Putting a release
    // back").
    const std::size_t oldSize = size / 2 + static_cast<std::size_t>(i);
    if (file.folder == "parts" && i % 3 != 0)
      file.oldContent =
          Pattern(oldSize == size ? oldSize + 1 : oldSize, iSeed + 2 * static_cast<unsigned>(i) + 1);
    files.push_back(std::move(file));
  }
  return files;
}

// Starts plmbatch on the batch, its output thrown away.
pid_t Start(const std::string& iBatch) {
  return StartProgram({"run", iBatch, "--quiet", "--no-progress"});
}

// The seed of the trials: PLMBATCH_CRASH_SEED, else a random one (printed, to replay them).
unsigned TrialSeed() {
  return static_cast<unsigned>(
      Setting("PLMBATCH_CRASH_SEED", static_cast<int>(std::random_device()() & 0x7fffffff)));
}

class CrashTrials : public VELTempDirTest {
 protected:
  // How long one whole run of iCount documents takes here, so that the kills spread over the run.
  std::chrono::microseconds RunTime(int iCount, unsigned iSeed, const ReliabilityTree::Options& iOptions) {
    ReliabilityTree calibration(Native("calibration"), ManyDocuments(iCount, iSeed));
    fs::create_directories(calibration.Root());
    calibration.Create(iOptions);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(WaitProgram(Start(calibration.BatchPath())), 0) << "the batch must run to its end undisturbed";
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    fs::remove_all(calibration.Root());
    return took;
  }
};

TEST_F(CrashTrials, AKilledBatchLosesNothingAndTheNextRunFinishesTheJob) {
  const int trials = Setting("PLMBATCH_CRASH_TRIALS", 4);
  const int count = Setting("PLMBATCH_CRASH_FILES", kDefaultFiles);
  const unsigned seed = TrialSeed();
  std::printf("[ figures  ] crash trials: %d of %d files, seed %u\n", trials, count, seed);
  std::mt19937 random(seed);
  // The window shrinks whenever a run turns out to have finished before its kill (later runs are faster
  // than the first, on a warm cache).
  auto window = RunTime(count, seed, {});

  int survived = 0, beforeWriting = 0, whileWriting = 0, afterTheEnd = 0, temporariesLeft = 0;
  for (int trial = 1; trial <= trials; ++trial) {
    ReliabilityTree tree(Native("trial-" + std::to_string(trial)),
                         ManyDocuments(count, seed + 7919u * trial));
    fs::create_directories(tree.Root());
    // Every other trial renames its documents into flat targets.
    tree.Create({.renamedFlat = trial % 2 == 0});
    const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(window.count() + 1));
    const std::string label =
        "trial " + std::to_string(trial) + " (killed after " + std::to_string(delay.count()) + " us): ";

    const pid_t pid = Start(tree.BatchPath());
    ASSERT_GT(pid, 0) << "cannot start " << PLMBATCH_EXE;
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    const bool killed = WaitProgram(pid) < 0;
    if (!killed) window = delay * 9 / 10;
    const int written = tree.NewTargets();
    afterTheEnd += !killed;
    beforeWriting += killed && written == 0;
    whileWriting += killed && written > 0;

    bool held = true;
    for (const std::string& problem : tree.Problems(Moment::AfterKill)) {
      ADD_FAILURE() << label << problem;
      held = false;
    }
    temporariesLeft += tree.Temporaries();

    // Again to the end: the back-ups the killed run made must stay as they are.
    tree.RememberBackUps();
    EXPECT_EQ(WaitProgram(Start(tree.BatchPath())), 0) << label << "the second run must succeed";
    for (const std::string& problem : tree.Problems(Moment::AfterRerun)) {
      ADD_FAILURE() << label << "after the second run: " << problem;
      held = false;
    }
    survived += held;
    if (!held) break;  // keep the tree of the first failing trial for a look
    fs::remove_all(tree.Root());
  }
  std::printf(
      "[ figures  ] crash trials: %d of %d survived; killed before writing %d, while writing %d, "
      "finished before the kill %d; %d temporary files left by the kills, removed by the next run\n",
      survived, trials, beforeWriting, whileWriting, afterTheEnd, temporariesLeft);
  EXPECT_EQ(survived, trials);
}

// A release interrupted at a random instant (Ctrl-C, SIGTERM or kill -9) and run again with
// modified="auto": the second run writes only what the first did not, and backs up nothing the first wrote.
TEST_F(CrashTrials, AnInterruptedReleaseIsPickedUpWhereItStopped) {
  const int trials = Setting("PLMBATCH_CRASH_TRIALS", 4) * 3 / 2;
  const int count = Setting("PLMBATCH_CRASH_FILES", kDefaultFiles) * 10 / 3;
  const unsigned seed = TrialSeed();
  std::printf("[ figures  ] interrupted releases: %d of %d files, seed %u\n", trials, count, seed);
  std::mt19937 random(seed);
  auto window = RunTime(count, seed, {.autoModified = true});

  // Trials go on until `trials` of them stopped the run midway (the window shrinks when one came too late).
  const int signals[] = {SIGINT, SIGTERM, SIGKILL};
  int stoppedMidway = 0;
  for (int trial = 1; stoppedMidway < trials && trial <= trials * 4; ++trial) {
    ReliabilityTree tree(Native("resume-" + std::to_string(trial)),
                         ManyDocuments(count, seed + 104729u * trial));
    fs::create_directories(tree.Root());
    tree.Create({.renamedFlat = trial % 2 == 0, .autoModified = true});
    const int signal = signals[trial % 3];
    const auto delay = std::chrono::microseconds(random() % static_cast<unsigned>(window.count() + 1));
    const std::string label = "trial " + std::to_string(trial) + " (signal " + std::to_string(signal) +
                              " after " + std::to_string(delay.count()) + " us): ";
    const pid_t pid = Start(tree.BatchPath());
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(delay);
    ::kill(pid, signal);
    WaitProgram(pid);
    const int writtenBefore = tree.NewTargets();
    stoppedMidway += writtenBefore > 0 && writtenBefore < count;
    if (writtenBefore == count) window = delay * 9 / 10;

    const std::string report = tree.Root() + "/rerun.json";
    EXPECT_LE(
        WaitProgram(StartProgram({"run", tree.BatchPath(), "--quiet", "--no-progress", "--report", report})),
        1)
        << label;
    for (const std::string& problem : tree.Problems(Moment::AfterRerun))
      ADD_FAILURE() << label << "after the second run: " << problem;
    const nlohmann::json rerun = nlohmann::json::parse(ReadContent(report).value_or("{}"), nullptr, false);
    ASSERT_TRUE(rerun.is_object() && rerun.contains("summary")) << label << "no report of the second run";
    // What the first run finished, the second finds unchanged; together they wrote the batch once.
    EXPECT_EQ(rerun["summary"]["unchanged"], writtenBefore) << label;
    EXPECT_EQ(rerun["summary"]["written"].get<int>() + writtenBefore, count) << label;
    // No back-up holds the file its target holds: nothing the first run wrote was backed up again.
    for (const TreeFile& file : tree.Files()) {
      const std::string target = tree.TargetPath(file);
      const std::optional<std::string> content = ReadContent(target);
      for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(tree.TargetName(file) + ".DLC.", 0) == 0) {
          EXPECT_NE(ReadContent(entry.path().string()), content) << label << name << " holds its target";
        }
      }
    }
    if (HasFailure()) break;  // keep the tree of the first failing trial for a look
    fs::remove_all(tree.Root());
  }
  std::printf("[ figures  ] interrupted releases: %d stopped midway\n", stoppedMidway);
  EXPECT_EQ(stoppedMidway, trials) << "too few interruptions landed inside the run";
}

// Every file under iRoot with its content.
std::map<std::string, std::string> FilesUnder(const std::string& iRoot) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(iRoot))
    if (entry.is_regular_file())
      files[entry.path().string()] = ReadContent(entry.path().string()).value_or("");
  return files;
}

// An undo killed at a random instant loses nothing (each file of the receiving area before the release is at
// its name, or, not yet put back, in its back-up), and running it again puts the area back as it was.
TEST_F(CrashTrials, AKilledUndoLosesNothingAndTheNextOneFinishesIt) {
  const int trials = Setting("PLMBATCH_CRASH_TRIALS", 4);
  const int count = Setting("PLMBATCH_CRASH_FILES", kDefaultFiles) * 10 / 3;
  const unsigned seed = TrialSeed();
  std::printf("[ figures  ] killed undos: %d of %d files, seed %u\n", trials, count, seed);
  std::mt19937 random(seed);
  // The kills are sought between the latest that came too early (nothing put back yet) and the earliest that
  // came too late (all put back), after a first undo that runs to its end and says how long one takes.
  std::chrono::microseconds early{0}, late{0};
  int stoppedMidway = 0;
  // On a loaded machine (a sanitizer build among many tests) the window is narrow: more tries are allowed.
  for (int trial = 1; stoppedMidway < trials && trial <= trials * 20; ++trial) {
    ReliabilityTree tree(Native("undo-" + std::to_string(trial)), ManyDocuments(count, seed + 7727u * trial));
    fs::create_directories(tree.Root());
    tree.Create({.renamedFlat = trial % 2 == 0});
    const std::string out = tree.Root() + "/out";
    const std::map<std::string, std::string> before = FilesUnder(out);
    const std::string report = tree.Root() + "/release.json";
    ASSERT_EQ(
        WaitProgram(StartProgram({"run", tree.BatchPath(), "--quiet", "--no-progress", "--report", report})),
        0);
    const std::map<std::string, std::string> released = FilesUnder(out);

    const std::string label = "trial " + std::to_string(trial) + ": ";
    const Clock::time_point start = Clock::now();
    const pid_t pid = StartProgram({"undo", report, "--quiet"});
    const bool calibrating = late.count() == 0;
    const auto delay =
        calibrating
            ? std::chrono::microseconds(0)
            : early + std::chrono::microseconds(random() % static_cast<unsigned>((late - early).count() + 1));
    std::this_thread::sleep_for(delay);
    ::kill(pid, calibrating ? 0 : SIGKILL);
    const int code = WaitProgram(pid);
    if (calibrating) {
      late = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
      ASSERT_EQ(code, 0) << label << "the undo must run to its end undisturbed";
      ASSERT_EQ(FilesUnder(out), before) << label;
      continue;
    }
    const std::map<std::string, std::string> killed = FilesUnder(out);
    stoppedMidway += killed != before && killed != released;
    if (killed == released) early = delay;
    if (killed == before) late = delay;
    for (const auto& [path, content] : before) {
      bool kept = killed.count(path) > 0 && killed.at(path) == content;
      for (auto at = killed.lower_bound(path + ".DLC.");
           !kept && at != killed.end() && at->first.rfind(path, 0) == 0; ++at)
        kept = at->second == content;
      EXPECT_TRUE(kept) << label << path << " is lost";
    }
    EXPECT_EQ(WaitProgram(StartProgram({"undo", report, "--quiet"})), 0) << label;
    EXPECT_EQ(FilesUnder(out), before) << label << "after the second undo";
    if (HasFailure()) break;
    fs::remove_all(tree.Root());
  }
  // The removal is short beside the undo's start: on a loaded machine few kills land inside it.
  std::printf("[ figures  ] killed undos: %d stopped midway\n", stoppedMidway);
  EXPECT_GT(stoppedMidway, 0) << "no kill landed inside the undo";
}

}  // namespace
}  // namespace reliability
