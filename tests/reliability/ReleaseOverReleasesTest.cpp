// A release into a folder that holds earlier releases, under renamed and de-duplicated names, saved by the
// provider and by the host, with the trace off and on: every earlier file is still there (under its name or
// in a back-up), every document's target holds its content, and the trace changes no file and no report.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <utility>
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

// The earlier releases in the receiving folder, by name.
const std::map<std::string, std::string> kEarlier = {
    {"PUMP.model", "earlier PUMP"},           {"PUMP_V2.model", "earlier PUMP_V2"},
    {"PUMP_1_V2.model", "earlier PUMP_1_V2"}, {"PUMP_2_V2.model", "earlier PUMP_2_V2"},
    {"VALVE_V2.model", "earlier VALVE_V2"},
};

class ReleaseOverReleases : public VELTempDirTest {
 protected:
  // The tree in iDir: two documents of one name in two folders, one of another name, all mapped to one
  // flat folder that holds earlier releases; renaming appends _V2; replacing and back-ups are on.
  void Create(const std::string& iDir, const char* iSave) {
    WriteContent(Native(iDir + "/vault/a/PUMP.model"), "document a/PUMP");
    WriteContent(Native(iDir + "/vault/b/PUMP.model"), "document b/PUMP");
    WriteContent(Native(iDir + "/vault/a/VALVE.model"), "document a/VALVE");
    for (const auto& [name, content] : kEarlier) WriteContent(Native(iDir + "/out/rel/" + name), content);
    WriteContent(
        Native(iDir + "/batch.xml"),
        std::string("<Batch owner=\"0\" modified=\"yes\">\n"
                    "  <Drive letter=\"C\" root=\"vault\"/>\n"
                    "  <Drive letter=\"D\" root=\"out\"/>\n"
                    "  <MappingDirectory key=\"\\ PLMBATCH \\\">D:\\inbox</MappingDirectory>\n"
                    "  <MappingDirectory key=\"\\ DEFAULT \\\">D:\\rel</MappingDirectory>\n"
                    "  <Input provider=\"File\"><Folder recursive=\"yes\" include=\"*.model\">C:\\</Folder>"
                    "</Input>\n"
                    "  <Output provider=\"File\" save=\"") +
            iSave +
            "\">\n"
            "    <Tag name=\"Directory_mapping\"><Value>IN=C:\\a OUT=D:\\rel RES=x</Value>"
            "<Value>IN=C:\\b OUT=D:\\rel RES=x</Value></Tag>\n"
            "    <Tag name=\"Default_TargetDir\"><Value>D:\\rel</Value></Tag>\n"
            "    <Tag name=\"Rename_scope\"><Value>Yes</Value></Tag>\n"
            "    <Tag name=\"Append_string_status\"><Value>Yes</Value></Tag>\n"
            "    <Tag name=\"Append_string\"><Value>_V2</Value></Tag>\n"
            "    <Tag name=\"File_replace\"><Value>Yes</Value></Tag>\n"
            "    <Tag name=\"SaveBackUpData\"><Value>Yes</Value></Tag>\n"
            "  </Output>\n"
            "</Batch>\n");
  }

  // The receiving folder: each name with its content, back-up names made uniform (their time stamp and
  // number depend on the second the back-up was made in).
  std::multiset<std::pair<std::string, std::string>> Folder(const std::string& iDir) {
    static const std::regex stamp(R"(\.DLC\.\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d(\.\d+)?$)");
    std::multiset<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(Native(iDir + "/out/rel"))) {
      const std::string name = std::regex_replace(entry.path().filename().string(), stamp, ".DLC.<stamp>");
      files.emplace(name, ReadContent(entry.path().string()).value_or("<unreadable>"));
    }
    return files;
  }

  // Per document: its save's messages (numbers and the target's file name) and its copy failure.
  std::vector<std::string> Saves(const std::string& iDir) {
    std::vector<std::string> saves;
    const nlohmann::json report = nlohmann::json::parse(ReadFile(iDir + "/report.json"));
    for (const auto& doc : report["documents"]) {
      std::string line = doc["id"].get<std::string>() + ":";
      for (const auto& message : doc["save"]["messages"]) {
        const std::string target = message["parameter"];
        line += " " + std::to_string(message["number"].get<int>()) + " " +
                target.substr(target.find_last_of('\\') + 1);
      }
      saves.push_back(line);
    }
    return saves;
  }
};

TEST_F(ReleaseOverReleases, NothingEarlierIsLostAndTheTraceChangesNothing) {
  for (const char* save : {"provider", "host"}) {
    std::multiset<std::pair<std::string, std::string>> folders[2];
    std::vector<std::string> saves[2];
    for (int traced = 0; traced < 2; ++traced) {
      const std::string dir = std::string(save) + (traced ? "-traced" : "-plain");
      Create(dir, save);
      std::vector<std::string> arguments{"run", Native(dir + "/batch.xml"), "--report",
                                         Native(dir + "/report.json"), "--no-progress"};
      if (traced) arguments.push_back("--trace=" + Native(dir + "/trace.txt"));
      // A host save names the target without the flat de-duplication: b/PUMP replaces the target a/PUMP
      // wrote, a conflict that the run reports (exit 1), with a/PUMP's content in its back-up.
      EXPECT_EQ(WaitProgram(StartProgram(arguments)), std::string(save) == "host" ? 1 : 0) << dir;
      folders[traced] = Folder(dir);
      saves[traced] = Saves(dir);

      // Every earlier release is still there, under its own name or in a back-up.
      std::multiset<std::string> contents;
      for (const auto& [name, content] : folders[traced]) contents.insert(content);
      for (const auto& [name, content] : kEarlier)
        EXPECT_GE(contents.count(content), 1u) << dir << ": " << name;
      // Each document's content is in the folder.
      for (const char* document : {"document a/PUMP", "document b/PUMP", "document a/VALVE"})
        EXPECT_GE(contents.count(document), 1u) << dir << ": " << document;
    }
    EXPECT_EQ(folders[1], folders[0]) << save;
    EXPECT_EQ(saves[1], saves[0]) << save;
  }
}

}  // namespace
