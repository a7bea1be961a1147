// plmbatch runs at once into one receiving folder, each writing the same names with contents of its own: of
// two, no name is reported written by both and each written name holds its run's content; of three with
// back-ups on, no content of any run, nor any file that was there before, is lost, and every back-up on disk
// is in a report.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ReliabilityTree.h"
#include "VELTempDirTest.h"

namespace {

namespace fs = std::filesystem;
using reliability::ReadContent;
using reliability::StartProgram;
using reliability::WaitProgram;
using reliability::WriteContent;

constexpr int kNames = 300;

std::string NameOf(int i) {
  return "N" + std::to_string(1000 + i) + ".model";
}

std::string ContentOf(const std::string& iRun, int i) {
  return iRun + " content of " + NameOf(i);
}

// Starts plmbatch on a batch with its report, the output thrown away.
pid_t Start(const std::string& iBatch, const std::string& iReport) {
  return StartProgram({"run", iBatch, "--report", iReport, "--no-progress"});
}

class ConcurrentRuns : public VELTempDirTest {
 protected:
  // Sources of the runs (vault/A, vault/B, ...), all mapped to out/shared; the earlier release of every
  // tenth name is there already when `earlier`.
  void Create(bool iReplacing, bool iEarlier, const std::vector<std::string>& iRuns = {"A", "B"}) {
    fs::create_directories(Native("out/shared"));
    for (const std::string& run : iRuns) {
      for (int i = 0; i < kNames; ++i)
        WriteContent(Native("vault/" + run + "/" + NameOf(i)), ContentOf(run, i));
      WriteFile(run + ".xml",
                "<Batch owner=\"0\" modified=\"yes\">\n"
                "  <Drive letter=\"C\" root=\"vault\"/>\n"
                "  <Drive letter=\"D\" root=\"out\"/>\n"
                "  <MappingDirectory key=\"\\ PLMBATCH \\\">D:\\inbox</MappingDirectory>\n"
                "  <Input provider=\"File\"><Folder include=\"*.model\">C:\\" +
                    run +
                    "</Folder></Input>\n"
                    "  <Output provider=\"File\">\n"
                    "    <Tag name=\"Directory_mapping\"><Value>IN=C:\\" +
                    run +
                    " OUT=D:\\shared RES=x</Value></Tag>\n"
                    "    <Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag>\n"
                    "    <Tag name=\"File_replace\"><Value>" +
                    (iReplacing ? "Yes" : "No") +
                    "</Value></Tag>\n"
                    "    <Tag name=\"SaveBackUpData\"><Value>Yes</Value></Tag>\n"
                    "  </Output>\n"
                    "</Batch>\n");
    }
    if (iEarlier) {
      for (int i = 0; i < kNames; i += 10)
        WriteContent(Native("out/shared/" + NameOf(i)), "earlier " + NameOf(i));
    }
  }

  // Runs A and B (or iRuns) at once; each run's report.
  std::map<std::string, nlohmann::json> RunBoth(const std::vector<std::string>& iRuns = {"A", "B"}) {
    std::vector<pid_t> pids;
    for (const std::string& run : iRuns) {
      pids.push_back(Start(Native(run + ".xml"), Native(run + ".json")));
      EXPECT_GT(pids.back(), 0) << run;
    }
    std::map<std::string, nlohmann::json> reports;
    for (std::size_t r = 0; r < iRuns.size(); ++r) {
      const int exit = WaitProgram(pids[r]);
      EXPECT_TRUE(exit == 0 || exit == 1) << iRuns[r] << ": " << exit;
      reports[iRuns[r]] = nlohmann::json::parse(ReadFile(iRuns[r] + ".json"));
    }
    return reports;
  }

  // The file names that a run's report says it wrote (message -104).
  static std::set<std::string> Written(const nlohmann::json& iReport) {
    std::set<std::string> names;
    for (const auto& doc : iReport["documents"]) {
      for (const auto& message : doc["save"]["messages"]) {
        if (message["number"] == -104) {
          const std::string target = message["parameter"];
          names.insert(target.substr(target.find_last_of('\\') + 1));
        }
      }
    }
    return names;
  }

  // Every content of the receiving folder, each with how many files hold it.
  std::multiset<std::string> Contents() {
    std::multiset<std::string> contents;
    for (const auto& entry : fs::directory_iterator(Native("out/shared"))) {
      if (const auto content = ReadContent(entry.path().string())) contents.insert(*content);
    }
    return contents;
  }
};

TEST_F(ConcurrentRuns, WithReplacingOffNoNameIsReportedWrittenByBoth) {
  Create(/*replacing=*/false, /*earlier=*/true);
  auto reports = RunBoth();
  const std::set<std::string> a = Written(reports["A"]), b = Written(reports["B"]);
  for (const std::string& name : a) {
    EXPECT_EQ(b.count(name), 0u) << name << " reported written by both runs";
    EXPECT_EQ(ReadContent(Native("out/shared/" + name)), ContentOf("A", std::stoi(name.substr(1)) - 1000));
  }
  for (const std::string& name : b) {
    EXPECT_EQ(ReadContent(Native("out/shared/" + name)), ContentOf("B", std::stoi(name.substr(1)) - 1000));
  }
  // Every new name was written by one run or the other; the earlier releases stayed as they were.
  EXPECT_EQ(a.size() + b.size(), static_cast<std::size_t>(kNames - kNames / 10));
  for (int i = 0; i < kNames; i += 10) {
    EXPECT_EQ(ReadContent(Native("out/shared/" + NameOf(i))), "earlier " + NameOf(i));
  }
}

TEST_F(ConcurrentRuns, WithReplacingAndBackUpsNothingOfAnyRunIsLostAndEveryBackUpIsReported) {
  const std::vector<std::string> runs = {"A", "B", "C"};
  Create(/*replacing=*/true, /*earlier=*/true, runs);
  auto reports = RunBoth(runs);
  // Both runs may give one replaced file a back-up name at the same instant: it is then kept under two
  // back-up names (of one inode). Nothing is ever missing.
  const std::multiset<std::string> contents = Contents();
  for (int i = 0; i < kNames; ++i) {
    for (const std::string& run : runs) EXPECT_GE(contents.count(ContentOf(run, i)), 1u) << run << NameOf(i);
    if (i % 10 == 0) {
      EXPECT_GE(contents.count("earlier " + NameOf(i)), 1u) << NameOf(i);
    }
  }
  // Each name holds the content of one of the runs; everything else is a back-up of it.
  for (int i = 0; i < kNames; ++i) {
    const auto target = ReadContent(Native("out/shared/" + NameOf(i)));
    EXPECT_TRUE(target == ContentOf("A", i) || target == ContentOf("B", i) || target == ContentOf("C", i))
        << NameOf(i);
  }
  std::set<std::string> onDisk;
  for (const auto& entry : fs::directory_iterator(Native("out/shared"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.size() == NameOf(0).size() || name.find(".model.DLC.") != std::string::npos) << name;
    if (name.size() != NameOf(0).size()) onDisk.insert(name);
  }
  // Every back-up on disk is named by one report, a newcomer kept by the run that displaced it too.
  std::multiset<std::string> reported;
  for (const auto& [run, report] : reports) {
    for (const auto& doc : report["documents"]) {
      for (const auto& backUp : doc.value("backups", nlohmann::json::array())) {
        const std::string path = backUp;
        reported.insert(path.substr(path.find_last_of("\\/") + 1));
      }
    }
  }
  EXPECT_EQ(reported, std::multiset<std::string>(onDisk.begin(), onDisk.end()));
}

}  // namespace
