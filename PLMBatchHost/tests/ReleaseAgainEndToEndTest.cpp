// End-to-end: releasing again and putting a release back. With modified="auto" a document whose target
// holds it already (a regular file of its size and modification time, or with --checksum its bytes) is not
// saved at all: neither replaced nor backed up; a changed one is saved as before. `plmbatch undo` of a run's
// report puts the receiving area back as it was before the run, where the run's files are still as it left
// them.
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <functional>
#include <map>

#include "EndToEndFixture.h"

namespace {

using namespace endtoend;

class ReleaseAgain : public EndToEnd {
 protected:
  // A release of the three documents with replacing and back-ups on, whose batch says iModified.
  void WriteReleaseBatch(const std::string& iModified, const std::string& iDocuments = "",
                         bool iHost = false) {
    const std::string input = iDocuments.empty() ? std::string(AllSources())
                                                 : "<Input provider=\"File\">" + iDocuments + "</Input>";
    const std::string output =
        iHost ? std::string(
                    "<MappingDirectory key=\"\\ DEFAULT \\\">D:\\released</MappingDirectory>"
                    "<Output provider=\"File\" save=\"host\">")
              : std::string(MappedOutput());
    WriteBatch(input,
               output +
                   "<Tag name=\"File_replace\"><Value>Yes</Value></Tag>"
                   "<Tag name=\"SaveBackUpData\"><Value>Yes</Value></Tag></Output>",
               " modified=\"" + iModified + "\"");
  }

  // The statuses of the report's documents, in batch order, and the number of back-ups under out/.
  static std::vector<std::string> Statuses(const Outcome& iOutcome) {
    std::vector<std::string> statuses;
    for (const json& d : iOutcome.report["documents"]) statuses.push_back(d["status"]);
    return statuses;
  }
  // Every file and folder under out/, with its content ("<folder>" for folders).
  std::map<std::string, std::string> OutTree() {
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(Native("out"))) {
      const std::string relative = fs::relative(e.path(), Native("out")).generic_string();
      tree[relative] = e.is_directory() ? "<folder>" : ReadFile("out/" + relative);
    }
    return tree;
  }
  // An earlier release in the receiving area: the pump's target and a file bearing the valve's own name
  // under the renamed release's names.
  void EarlierRelease() {
    fs::remove_all(Native("out"));
    WriteFile("out/released/parts/PUMP.model", "pump v1");
    WriteFile("out/released/parts/VALVE.model", "valve v0");
    WriteFile("out/released/parts/VALVE_R.model", "valve v0, renamed");
  }
  void WriteRenamedRelease(bool iBackUps = true) {
    WriteBatch(AllSources(), std::string(MappedOutput()) +
                                 "<Tag name=\"Rename_scope\"><Value>ifExist</Value></Tag>" +
                                 "<Tag name=\"Append_string_status\"><Value>Yes</Value></Tag>" +
                                 "<Tag name=\"Append_string\"><Value>_R</Value></Tag>" +
                                 "<Tag name=\"File_replace\"><Value>Yes</Value></Tag>" +
                                 "<Tag name=\"SaveBackUpData\"><Value>" + (iBackUps ? "Yes" : "No") +
                                 "</Value></Tag></Output>");
  }
  // The pump's source rewritten with other bytes of the same size, and it and its released target given one
  // time (by the same call: the two times are equal to the unit the system keeps).
  void SameSizeAndTime() {
    WriteFile("vault/src/parts/PUMP.model", "pump v9");
    const auto time = fs::last_write_time(Native("out/released/parts/PUMP.model"));
    fs::last_write_time(Native("vault/src/parts/PUMP.model"), time);
    fs::last_write_time(Native("out/released/parts/PUMP.model"), time);
  }
  std::string Undo(const std::string& iOptions = "") {
    return "undo " + Quoted(Native("release.json")) + " " + iOptions;
  }
  std::size_t BackUps() {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Native("out")))
      count += entry.path().filename().string().find(".DLC.") != std::string::npos;
    return count;
  }
};

TEST_F(ReleaseAgain, AnUnchangedDocumentIsNotSavedAgain) {
  const struct {
    const char* what;
    std::function<void()> between;  // what changes after the first release
    const char* options;
    std::vector<std::string> statuses;  // drawing, pump, valve
    std::size_t backUps;                // made by the second release
  } cases[] = {
    {"nothing changed", [] {}, "", {"unchanged", "unchanged", "unchanged"}, 0},
    {"one source changed",
     [this] { WriteFile("vault/src/parts/PUMP.model", "pump v3, longer"); },
     "",
     {"unchanged", "replaced", "unchanged"},
     1},
    // Other bytes of the same size and time: the quick check sees no change, the checksum does.
    {"same size and time", [this] { SameSizeAndTime(); }, "", {"unchanged", "unchanged", "unchanged"}, 0},
    {"same size and time, by content",
     [this] { SameSizeAndTime(); },
     " --checksum",
     {"unchanged", "replaced", "unchanged"},
     1},
    // A target touched since (its time changed): saved again; by content it still holds the document.
    {"target touched",
     [this] {
       fs::last_write_time(Native("out/released/parts/VALVE.model"), fs::file_time_type::clock::now());
     },
     "",
     {"unchanged", "unchanged", "replaced"},
     1},
    {"target touched, by content",
     [this] {
       fs::last_write_time(Native("out/released/parts/VALVE.model"), fs::file_time_type::clock::now());
     },
     " --checksum",
     {"unchanged", "unchanged", "unchanged"},
     0},
    // A target of another size with the source's time: saved again.
    {"target of another size, same time",
     [this] {
       const auto time = fs::last_write_time(Native("vault/src/parts/PUMP.model"));
       WriteFile("out/released/parts/PUMP.model", "pump v2 and more");
       fs::last_write_time(Native("out/released/parts/PUMP.model"), time);
     },
     "",
     {"unchanged", "replaced", "unchanged"},
     1},
#if !defined(_WIN32)
    // A link at the target of the source's size and time is no release of it: replaced, never followed.
    {"a link of the same size and time at the target",
     [this] {
       const std::string target = Native("out/released/parts/PUMP.model");
       fs::remove(target);
       fs::create_symlink("pump.v2", target);  // as many bytes as "pump v2"
       struct stat source {};
       ASSERT_EQ(::stat(Native("vault/src/parts/PUMP.model").c_str(), &source), 0);
       const timespec times[2] = {source.st_atim, source.st_mtim};
       ASSERT_EQ(::utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
     },
     "",
     {"unchanged", "replaced", "unchanged"},
     1},
#endif
  };
  for (const auto& c : cases) {
    fs::remove_all(Native("out"));
    fs::create_directories(Native("out/released"));
    WriteFile("vault/src/parts/PUMP.model", "pump v2");
    WriteReleaseBatch("auto");
    const Outcome first = Run(RunBatch());
    ASSERT_EQ(first.exitCode, 0) << c.what << first.err;
    ASSERT_EQ(Statuses(first), (std::vector<std::string>{"written", "written", "written"})) << c.what;
    c.between();
    const Outcome second = Run(RunBatch() + c.options);
    EXPECT_EQ(second.exitCode, 0) << c.what << second.err;
    EXPECT_EQ(Statuses(second), c.statuses) << c.what;
    EXPECT_EQ(BackUps(), c.backUps) << c.what;
    std::size_t unchanged = 0;
    for (const std::string& status : c.statuses) unchanged += status == "unchanged";
    EXPECT_EQ(second.report["summary"]["unchanged"], unchanged) << c.what;
    if (unchanged > 0) {
      EXPECT_NE(second.out.find("unchanged    "), std::string::npos) << c.what << second.out;
      EXPECT_NE(second.out.find(", " + std::to_string(unchanged) + " unchanged"), std::string::npos)
          << second.out;
    }
    for (std::size_t i = 0; i < second.report["documents"].size(); ++i) {
      const json& d = second.report["documents"][i];
      if (d["status"] == "unchanged") {
        EXPECT_TRUE(d["backups"].empty()) << c.what;
        // The target that holds it is told, as the first release told it.
        EXPECT_EQ(d["save"]["target"], first.report["documents"][i]["save"]["target"]) << c.what;
      }
    }
  }
}

TEST_F(ReleaseAgain, TheTagsOfNonModifiedDocumentsStillGovernThoseMarkedNo) {
  // The batch says auto, the pump says no: it is not written (File_Save_nonmodified_Doc is No).
  WriteReleaseBatch("auto",
                    R"(<Document modified="no">C:\src\parts\PUMP.model</Document>
                       <Document>C:\src\parts\VALVE.model</Document>)");
  const Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(Statuses(o), (std::vector<std::string>{"notWritten", "written"}));
  EXPECT_FALSE(Exists("out/released/parts/PUMP.model"));
}

// A host save of an unchanged document copies and backs up nothing, and tells its target; one the batch says
// is modified is saved again all the same.
TEST_F(ReleaseAgain, AHostSaveOfAnUnchangedDocumentCopiesAndBacksUpNothing) {
  WriteReleaseBatch("auto", R"(<Document>C:\src\parts\PUMP.model</Document>)", /*iHost=*/true);
  const Outcome first = Run(RunBatch());
  ASSERT_EQ(Statuses(first), (std::vector<std::string>{"written"}));
  const Outcome again = Run(RunBatch());
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Statuses(again), (std::vector<std::string>{"unchanged"}));
  EXPECT_EQ(again.report["documents"][0]["save"]["target"], first.report["documents"][0]["save"]["target"]);
  EXPECT_EQ(BackUps(), 0u);

  WriteReleaseBatch("yes", R"(<Document>C:\src\parts\PUMP.model</Document>)", /*iHost=*/true);
  const Outcome modified = Run(RunBatch());
  EXPECT_EQ(modified.exitCode, 0) << modified.err;
  EXPECT_EQ(Statuses(modified), (std::vector<std::string>{"replaced"}));
  EXPECT_EQ(BackUps(), 1u);
}

// A copy keeps its source's mode: a read-only source gives a read-only release, which the next release of a
// changed document refuses to replace (74), saying that the file is read-only.
TEST_F(ReleaseAgain, AReadOnlyReleaseIsKeptAndSaidReadOnly) {
  WriteReleaseBatch("yes", R"(<Document>C:\src\parts\PUMP.model</Document>)");
  fs::permissions(Native("vault/src/parts/PUMP.model"), fs::perms::owner_write, fs::perm_options::remove);
  ASSERT_EQ(Statuses(Run(RunBatch())), (std::vector<std::string>{"written"}));
  const Outcome again = Run(RunBatch());
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(Statuses(again), (std::vector<std::string>{"failed"}));
  EXPECT_EQ(again.report["documents"][0]["save"]["code"], 74);
  EXPECT_NE(again.err.find("is read-only"), std::string::npos) << again.err;
  fs::permissions(Native("vault/src/parts/PUMP.model"), fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(Native("out/released/parts/PUMP.model"), fs::perms::owner_write, fs::perm_options::add);
}

#if !defined(_WIN32)
TEST_F(ReleaseAgain, ALinkAtTheTargetIsNeverTakenForTheDocument) {
  // The target name bears a link to a file that holds the document: the link is replaced, not followed.
  WriteReleaseBatch("auto", R"(<Document>C:\src\parts\PUMP.model</Document>)");
  ASSERT_EQ(Statuses(Run(RunBatch())), (std::vector<std::string>{"written"}));
  fs::rename(Native("out/released/parts/PUMP.model"), Native("out/copy.model"));
  fs::create_symlink(Native("out/copy.model"), Native("out/released/parts/PUMP.model"));
  const Outcome again = Run(RunBatch());
  EXPECT_EQ(Statuses(again), (std::vector<std::string>{"replaced"})) << again.err;
  EXPECT_FALSE(fs::is_symlink(Native("out/released/parts/PUMP.model")));
}
#endif

TEST_F(ReleaseAgain, UndoPutsTheReceivingAreaBackAsItWasAndAgainFindsItDone) {
  EarlierRelease();
  WriteRenamedRelease();
  const std::map<std::string, std::string> before = OutTree();
  const Outcome release = Run(RunBatch() + " --report " + Quoted(Native("release.json")), false);
  ASSERT_EQ(release.exitCode, 0) << release.err;
  // A replaced target with its back-up, a back-up by copy of a file that stays (VALVE.model, the valve
  // being renamed), new targets and a new folder.
  ASSERT_NE(OutTree(), before);
  ASSERT_TRUE(Exists("out/released/drawings/PUMP.drw"));

  const std::map<std::string, std::string> released = OutTree();
  const Outcome dry = Run(Undo("--dry-run"), false);
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(OutTree(), released) << "a dry undo changes nothing";
  EXPECT_NE(dry.out.find("1 to restore, 2 to remove, 0 already undone, 0 left; 1 folders to remove"),
            std::string::npos)
      << dry.out;

  const Outcome undo = Run(Undo("--report " + Quoted(Native("undo.json"))), false);
  EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
  EXPECT_EQ(OutTree(), before) << undo.out;
  EXPECT_NE(undo.out.find("1 restored, 2 removed, 0 already undone, 0 left; 1 folders removed"),
            std::string::npos)
      << undo.out;
  const json undone = json::parse(ReadFile("undo.json"));
  EXPECT_EQ(undone["exitCode"], 0);
  EXPECT_EQ(undone["documents"].size(), 3u);

  const Outcome again = Run(Undo(), false);
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(OutTree(), before);
  EXPECT_NE(again.out.find("3 already undone"), std::string::npos) << again.out;
}

// What changed since the run is left as it is, said, and the exit code is 1; the rest is put back.
TEST_F(ReleaseAgain, UndoLeavesWhatChangedSinceTheRunAndSaysSo) {
  // The first back-up under out/released/parts of the file iName.
  const auto backUpOf = [this](const std::string& iName) {
    for (const auto& entry : fs::directory_iterator(Native("out/released/parts")))
      if (entry.path().filename().string().rfind(iName + ".DLC.", 0) == 0)
        return "released/parts/" + entry.path().filename().string();
    return std::string();
  };
  const struct {
    const char* what;
    bool backUps;
    std::function<std::string()> after;  // done to the release before the undo; the file left (under out/)
    const char* why;
  } cases[] = {
      {"a target written over since", true,
       [this] {
         WriteFile("out/released/parts/VALVE_R.model", "valve v1 edited");
         return std::string("released/parts/VALVE_R.model");
       },
       "changed since the run"},
      // Only its time tells.
      {"a target rewritten at its size since", true,
       [this] {
         WriteFile("out/released/parts/VALVE_R.model", "valve v9");
         return std::string("released/parts/VALVE_R.model");
       },
       "changed since the run"},
      {"a replaced target and its back-up gone since", true,
       [&, this] {
         fs::remove(Native("out/" + backUpOf("VALVE_R.model")));
         fs::remove(Native("out/released/parts/VALVE_R.model"));
         return std::string();
       },
       "changed since the run"},
      {"a back-up by copy written over since", true,
       [&, this] {
         const std::string backUp = backUpOf("VALVE.model");
         WriteFile("out/" + backUp, "valve v0, edited in its back-up");
         return backUp;
       },
       "back-up changed since the run"},
      {"no back-up of the replaced file", false, [] { return std::string("released/parts/VALVE_R.model"); },
       "was not backed up"},
  };
  for (const auto& c : cases) {
    EarlierRelease();
    WriteRenamedRelease(c.backUps);
    const Outcome release = Run(RunBatch() + " --report " + Quoted(Native("release.json")), false);
    ASSERT_EQ(release.exitCode, 0) << c.what << release.err;
    const std::string left = c.after();
    const std::string kept = left.empty() ? "" : ReadFile("out/" + left);
    const Outcome undo = Run(Undo(), false);
    EXPECT_EQ(undo.exitCode, 1) << c.what << undo.out;
    EXPECT_NE((undo.out + undo.err).find(c.why), std::string::npos) << c.what << undo.out << undo.err;
    if (!left.empty()) {
      EXPECT_EQ(ReadFile("out/" + left), kept) << c.what;
    }
    // The rest is put back all the same.
    EXPECT_FALSE(Exists("out/released/drawings")) << c.what;
    EXPECT_FALSE(Exists("out/released/parts/PUMP_R.model")) << c.what;
  }
}

// A folder the run made that holds a file the run did not write stays, and the dry undo says so first.
TEST_F(ReleaseAgain, UndoLeavesAFolderItMadeThatHoldsAnotherFile) {
  EarlierRelease();
  WriteRenamedRelease();
  ASSERT_EQ(Run(RunBatch() + " --report " + Quoted(Native("release.json")), false).exitCode, 0);
  WriteFile("out/released/drawings/notes.txt", "added after the run");
  const Outcome dry = Run(Undo("--dry-run"), false);
  EXPECT_NE(dry.out.find("1 to restore, 2 to remove, 0 already undone, 0 left; 0 folders to remove"),
            std::string::npos)
      << dry.out;
  const Outcome undo = Run(Undo(), false);
  EXPECT_NE(undo.out.find("1 restored, 2 removed, 0 already undone, 0 left; 0 folders removed"),
            std::string::npos)
      << undo.out;
  EXPECT_EQ(ReadFile("out/released/drawings/notes.txt"), "added after the run");
  EXPECT_FALSE(Exists("out/released/drawings/PUMP.drw"));
}

// Two documents of one run replaced one file in turn: undone from the last, the file that was there before
// the run is back, and no back-up is left.
TEST_F(ReleaseAgain, UndoOfTwoDocumentsOfOneTargetPutsTheEarlierFileBack) {
  WriteFile("vault/src/copy/PUMP.model", "another pump");
  WriteFile("out/released/parts/PUMP.model", "pump v1");
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
      <Document>C:\src\copy\PUMP.model</Document></Input>)",
             R"(<Output provider="File">
      <Tag name="Directory_mapping">
        <Value>IN=C:\src\parts OUT=D:\released\parts RES=p</Value>
        <Value>IN=C:\src\copy OUT=D:\released\parts RES=p</Value>
      </Tag>
      <Tag name="KeepFileTree"><Value>Yes</Value></Tag>
      <Tag name="File_replace"><Value>Yes</Value></Tag>
      <Tag name="SaveBackUpData"><Value>Yes</Value></Tag></Output>)");
  const std::map<std::string, std::string> before = OutTree();
  const Outcome release = Run(RunBatch() + " --report " + Quoted(Native("release.json")), false);
  ASSERT_EQ(release.exitCode, 1) << release.err;  // the second document is a conflict
  ASSERT_EQ(ReadFile("out/released/parts/PUMP.model"), "another pump");
  const Outcome undo = Run(Undo(), false);
  EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
  EXPECT_EQ(OutTree(), before) << undo.out;
}

TEST_F(ReleaseAgain, UndoRefusesAReportItCannotPutBackAndChangesNothing) {
  EarlierRelease();
  WriteRenamedRelease();
  ASSERT_EQ(Run(RunBatch() + " --dry-run --report " + Quoted(Native("dry.json")), false).exitCode, 0);
  ASSERT_EQ(Run(RunBatch() + " --report " + Quoted(Native("release.json")), false).exitCode, 0);
  json broken = json::parse(ReadFile("release.json"));
  broken["documents"][1]["undo"]["written"] = "yesterday";
  WriteFile("broken.json", broken.dump());
  WriteFile("other.json", R"({"documents": 3})");
  WriteFile("undone.json", R"({"undo": true, "dryRun": false, "exitCode": 0, "documents": []})");
  const std::map<std::string, std::string> released = OutTree();
  const struct {
    const char* report;
    const char* why;
  } cases[] = {{"dry.json", "dry run"},
               {"broken.json", "document 2 of the report has no valid \"undo.written\""},
               {"other.json", "is not the report of a run"},
               {"undone.json", "is not the report of a run"},
               {"missing.json", "cannot be read"}};
  for (const auto& c : cases) {
    const Outcome o = Run("undo " + Quoted(Native(c.report)), false);
    EXPECT_EQ(o.exitCode, 2) << c.report;
    EXPECT_NE(o.err.find(c.why), std::string::npos) << c.report << o.err;
    EXPECT_EQ(OutTree(), released) << c.report;
  }
}

}  // namespace
