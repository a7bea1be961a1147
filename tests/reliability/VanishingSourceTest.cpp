// A source that goes away while the batch runs, as another process may take it: gone after the folder was
// listed but before its admission, it is refused as not found; gone after its admission (selection and
// opening take admission's look), its save fails with the system's reason. Either way it is reported, no
// target or temporary file is left for it, and the other documents are written.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "BatchFile.h"
#include "InProcessBatch.h"
#include "PLMBatchInputMessage.h"
#include "VELTempDirTest.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

class VanishingSource : public VELTempDirTest {};

TEST_F(VanishingSource, AFileThatGoesWhileTheBatchRunsIsReportedAndNothingIsLeftForIt) {
  WriteFile("vault/named/admitted.model", "admitted, then taken");
  WriteFile("vault/named/kept.model", "kept");
  WriteFile("vault/listed/listed.model", "listed, then taken");
  WriteFile("vault/listed/stays.model", "stays");
  fs::create_directories(Native("out"));
  // The documents named come first, in their order, then the listed folder's; the missing one's refusal
  // comes after the first was admitted and before the listed ones are: that is when both files go.
  const std::string text =
      "<Batch>\n"
      "  <Drive letter=\"C\" root=\"vault\"/>\n"
      "  <Drive letter=\"D\" root=\"out\"/>\n"
      "  <MappingDirectory key=\"\\ PLMBATCH \\\">D:\\</MappingDirectory>\n"
      "  <Input provider=\"File\">\n"
      "    <Document>C:\\named\\admitted.model</Document>\n"
      "    <Document>C:\\named\\missing.model</Document>\n"
      "    <Document>C:\\named\\kept.model</Document>\n"
      "    <Folder include=\"*.model\">C:\\listed</Folder>\n"
      "  </Input>\n"
      "  <Output provider=\"File\"/>\n"
      "</Batch>\n";
  plmbatch::BatchFile batch;
  std::string error;
  ASSERT_TRUE(plmbatch::ParseBatchText(text, Native("batch.xml"), Native(), batch, error)) << error;
  plmbatch::RunEvents events;
  int refusals = 0;
  events.refused = [&](const plmbatch::CandidateResult&) {
    if (++refusals > 1) return;
    fs::remove(Native("vault/named/admitted.model"));
    fs::remove(Native("vault/listed/listed.model"));
  };

  const InProcessRun run = RunInProcess(batch, {}, {}, events);
  ASSERT_TRUE(run.prepared) << run.error;
  const plmbatch::RunResult& result = run.result;
  EXPECT_TRUE(result.fatal.empty()) << result.fatal;
  EXPECT_EQ(result.exitCode, 1);

  // Admission: the missing file, then the listed one that went, refused as not found.
  ASSERT_EQ(result.candidates.size(), 5u);
  const struct {
    const char* name;
    int verdict;
  } verdicts[] = {{"admitted.model", 0},
                  {"missing.model", PLMBatchInputMessage::kNotFound},
                  {"kept.model", 0},
                  {"listed.model", PLMBatchInputMessage::kNotFound},
                  {"stays.model", 0}};
  for (std::size_t i = 0; i < result.candidates.size(); ++i) {
    const plmbatch::CandidateResult candidate = result.candidates[i];
    EXPECT_NE(candidate.path.find(verdicts[i].name), std::string::npos) << candidate.path;
    EXPECT_EQ(candidate.verdict, verdicts[i].verdict) << verdicts[i].name;
  }

  // The admitted file that went fails with a reason; the others are written.
  ASSERT_EQ(result.documents.size(), 3u);
  const plmbatch::DocumentResult gone = result.documents[0];
  EXPECT_NE(gone.id.find("admitted.model"), std::string::npos) << gone.id;
  EXPECT_TRUE(!gone.opened || gone.save.status == PLMBatchSaveStatus::Failed);
  EXPECT_NE(FailureText(gone).find("admitted.model"), std::string::npos) << FailureText(gone);
  for (std::size_t i = 1; i < result.documents.size(); ++i)
    EXPECT_EQ(result.documents.Status(i), PLMBatchSaveStatus::Written) << result.documents[i].id;
  EXPECT_EQ(result.summary.refused, 2);
  EXPECT_EQ(result.summary.written, 2);
  EXPECT_EQ(result.summary.failed, 1);

  // Nothing for the files that went; nothing half-written anywhere.
  int entries = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Native("out"))) {
    ++entries;
    EXPECT_TRUE(entry.path().filename() == "kept.model" || entry.path().filename() == "stays.model")
        << entry.path();
  }
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(ReadFile("out/kept.model"), "kept");
  EXPECT_EQ(ReadFile("out/stays.model"), "stays");
}

}  // namespace
}  // namespace reliability
