// End-to-end: releasing again. With modified="auto" a document whose target holds it already (a regular
// file of its size and modification time, or with --checksum its bytes) is not saved at all: neither
// replaced nor backed up; a changed one is saved as before.
#include <functional>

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
      {"same size and time",
       [this] {
         const auto time = fs::last_write_time(Native("vault/src/parts/PUMP.model"));
         WriteFile("vault/src/parts/PUMP.model", "pump v9");
         fs::last_write_time(Native("vault/src/parts/PUMP.model"), time);
       },
       "",
       {"unchanged", "unchanged", "unchanged"},
       0},
      {"same size and time, by content",
       [this] {
         const auto time = fs::last_write_time(Native("vault/src/parts/PUMP.model"));
         WriteFile("vault/src/parts/PUMP.model", "pump v9");
         fs::last_write_time(Native("vault/src/parts/PUMP.model"), time);
       },
       " --checksum",
       {"unchanged", "replaced", "unchanged"},
       1},
      // A target touched since (its time changed): saved again.
      {"target touched",
       [this] {
         fs::last_write_time(Native("out/released/parts/VALVE.model"), fs::file_time_type::clock::now());
       },
       "",
       {"unchanged", "unchanged", "replaced"},
       1},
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
    for (const json& d : second.report["documents"]) {
      if (d["status"] == "unchanged") {
        EXPECT_TRUE(d["backups"].empty()) << c.what;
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

TEST_F(ReleaseAgain, AHostSaveOfAnUnchangedDocumentCopiesAndBacksUpNothing) {
  WriteReleaseBatch("auto", R"(<Document>C:\src\parts\PUMP.model</Document>)", /*iHost=*/true);
  ASSERT_EQ(Statuses(Run(RunBatch())), (std::vector<std::string>{"written"}));
  const Outcome again = Run(RunBatch());
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Statuses(again), (std::vector<std::string>{"unchanged"}));
  EXPECT_EQ(BackUps(), 0u);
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

}  // namespace
