// Two plmbatch runs at once into one receiving folder, each writing the same names with contents of its own:
// no name is reported written by both, each written name holds its run's content, and with back-ups on no
// content of either run, nor any file that was there before, is lost, and every back-up is in a report.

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
  // Sources of runs "A" and "B" (vault/A, vault/B), both mapped to out/shared; the earlier release of every
  // tenth name is there already when `earlier`.
  void Create(bool iReplacing, bool iEarlier) {
    fs::create_directories(Native("out/shared"));
    for (const std::string run : {"A", "B"}) {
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

  // Runs A and B at once; each run's report.
  std::map<std::string, nlohmann::json> RunBoth() {
    const pid_t a = Start(Native("A.xml"), Native("A.json"));
    const pid_t b = Start(Native("B.xml"), Native("B.json"));
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    const int exitA = WaitProgram(a), exitB = WaitProgram(b);
    EXPECT_TRUE(exitA == 0 || exitA == 1) << exitA;
    EXPECT_TRUE(exitB == 0 || exitB == 1) << exitB;
    return {{"A", nlohmann::json::parse(ReadFile("A.json"))},
            {"B", nlohmann::json::parse(ReadFile("B.json"))}};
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

TEST_F(ConcurrentRuns, WithReplacingAndBackUpsNothingOfEitherRunIsLost) {
  Create(/*replacing=*/true, /*earlier=*/true);
  auto reports = RunBoth();
  // Both runs may give one replaced file a back-up name at the same instant: it is then kept under two
  // back-up names (of one inode). Nothing is ever missing.
  const std::multiset<std::string> contents = Contents();
  for (int i = 0; i < kNames; ++i) {
    EXPECT_GE(contents.count(ContentOf("A", i)), 1u) << NameOf(i);
    EXPECT_GE(contents.count(ContentOf("B", i)), 1u) << NameOf(i);
    if (i % 10 == 0) {
      EXPECT_GE(contents.count("earlier " + NameOf(i)), 1u) << NameOf(i);
    }
  }
  // Each name holds the content of one of the runs; everything else is a back-up of it.
  for (int i = 0; i < kNames; ++i) {
    const auto target = ReadContent(Native("out/shared/" + NameOf(i)));
    EXPECT_TRUE(target == ContentOf("A", i) || target == ContentOf("B", i)) << NameOf(i);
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
