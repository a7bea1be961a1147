// End-to-end: the built plmbatch program on trees in fresh temporary folders; the files on disk, the JSON
// report and the exit code are what is checked.
#include <set>

#include "EndToEndFixture.h"

namespace {

using namespace endtoend;

TEST_F(EndToEnd, MappingAndRenamingWriteEachDocumentIntoItsFolderUnderItsNewName) {
  // MappedOutput() leaves its Output element open, and the text added here closes it. With _REL
  // appended before the extension, PUMP.model becomes PUMP_REL.model.
  WriteBatch(AllSources(), std::string(MappedOutput()) + R"(
    <Tag name="Rename_scope"><Value>Yes</Value></Tag>
    <Tag name="Append_string_status"><Value>Yes</Value></Tag>
    <Tag name="Append_string"><Value>_REL</Value></Tag>
  </Output>)");
  Outcome o = Run(RunBatch());
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_EQ(ReadFile("out/released/parts/PUMP_REL.model"), "pump v2");
  EXPECT_EQ(ReadFile("out/released/parts/VALVE_REL.model"), "valve v1");
  EXPECT_EQ(ReadFile("out/released/drawings/PUMP_REL.drw"), "drawing v1");
  // The report is not const, so a missing key reads as null and the comparison fails without a
  // crash.
  EXPECT_EQ(o.report["summary"]["written"], 3);
  EXPECT_EQ(o.report["summary"]["candidates"], 3);
  EXPECT_EQ(o.report["exitCode"], 0);
  // The three documents all succeed, so these checks hold whichever of them is first.
  const json& first = o.report["documents"][0];
  EXPECT_EQ(first["save"]["hresult"], "0x00000000");
  EXPECT_EQ(first["save"]["messages"].back()["number"], -104);
  EXPECT_TRUE(first["save"]["target"].is_string());
  EXPECT_NE(o.out.find("3 written"), std::string::npos) << o.out;
}

TEST_F(EndToEnd, BackUpKeepsTheEarlierFileAndReplaceOffRefusesToOverwrite) {
  // Only this one of the three targets exists before the first run, hence the single back-up
  // expected below.
  WriteFile("out/released/parts/PUMP.model", "pump v1");
  // ${REPLACE} is filled in by --var on the command line, so one batch file serves both the
  // replacing and the refusing run.
  WriteBatch(AllSources(), std::string(MappedOutput()) + R"(
    <Tag name="File_replace"><Value>${REPLACE}</Value></Tag>
    <Tag name="SaveBackUpData"><Value>Yes</Value></Tag>
  </Output>)");
  Outcome o = Run(RunBatch() + " --var REPLACE=yes");
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_EQ(ReadFile("out/released/parts/PUMP.model"), "pump v2");
  int backups = 0;
  for (const auto& e : fs::directory_iterator(Native("out/released/parts"))) {
    // The rest of a back-up's name is the time of its making, which the test cannot foresee; rfind
    // with position 0 tests for the prefix alone.
    if (e.path().filename().string().rfind("PUMP.model.DLC.", 0) == 0) {
      ++backups;
      EXPECT_EQ(ReadFile("out/released/parts/" + e.path().filename().string()), "pump v1");
    }
  }
  EXPECT_EQ(backups, 1);

  // Replacing off: the present files stay as they are and the documents fail with 81.
  WriteFile("vault/src/parts/PUMP.model", "pump v3");
  // The first run wrote all three targets, so each document now finds its name taken and 3 fail,
  // although only one target was there at the start.
  Outcome refused = Run(RunBatch() + " --var REPLACE=no");
  EXPECT_EQ(refused.exitCode, 1);
  // The source holds pump v3 by now, so pump v2 here proves that nothing was copied; an unchanged
  // source could not tell the two apart.
  EXPECT_EQ(ReadFile("out/released/parts/PUMP.model"), "pump v2");
  EXPECT_EQ(refused.report["summary"]["failed"], 3);
  EXPECT_EQ(refused.report["documents"][0]["save"]["code"], 81);
}

TEST_F(EndToEnd, AFailedCopyIsReportedWithTheReasonTheDiskGave) {
  // A folder bears the output name: replacing on, the copy is refused there and the folder stays.
  fs::create_directories(Native("out/released/parts/PUMP.model"));
  // The file inside shows afterwards that the folder was neither removed nor emptied to make room
  // for the copy.
  WriteFile("out/released/parts/PUMP.model/inside", "kept");
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)",
             std::string(MappedOutput()) + R"(<Tag name="File_replace"><Value>Yes</Value></Tag></Output>)");
  Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 1) << o.out << o.err;
  EXPECT_EQ(ReadFile("out/released/parts/PUMP.model/inside"), "kept");
  const json& save = o.report["documents"][0]["save"];
  EXPECT_EQ(save["code"], 79);
  // Checked first because get<std::string>() throws on a value that is no string.
  ASSERT_TRUE(save["copyFailure"].is_string()) << save.dump();
  EXPECT_NE(save["copyFailure"].get<std::string>().find("cannot put the copy in place"), std::string::npos)
      << save.dump();
}

TEST_F(EndToEnd, NonModifiedDocumentsAreNotWrittenUnlessAsked) {
  // The batch says modified="no" for its documents and VALVE.model overrides that for itself. The
  // attribute text starts with a space because WriteBatch() joins it straight to the Batch tag.
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
    <Document modified="yes">C:\src\parts\VALVE.model</Document></Input>)",
             std::string(MappedOutput()) + "</Output>", " modified=\"no\"");
  Outcome o = Run(RunBatch());
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_FALSE(Exists("out/released/parts/PUMP.model"));
  EXPECT_TRUE(Exists("out/released/parts/VALVE.model"));
  // A document left out as not modified is counted apart and is no failure: the exit code above is
  // still 0.
  EXPECT_EQ(o.report["summary"]["notWritten"], 1);
  EXPECT_EQ(o.report["documents"][0]["modified"], false);
  EXPECT_EQ(o.report["documents"][0]["save"]["messages"][0]["number"], -103);
  EXPECT_NE(o.out.find("not written"), std::string::npos);
}

TEST_F(EndToEnd, AFlatTargetGivesTwoDocumentsNamedAlikeDistinctNames) {
  WriteFile("vault/src/other/PUMP.model", "other pump");
  // With no mapping line both documents go to D:\inbox, the folder that WriteBatch() gives by
  // default, where their names collide.
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
    <Document>C:\src\other\PUMP.model</Document></Input>)",
             R"(<Output provider="File"/>)");
  fs::create_directories(Native("out/inbox"));
  Outcome o = Run(RunBatch());
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  int files = 0;
  // Contents are collected instead of names, so the test does not depend on how the second name is
  // formed. Two files holding both texts mean that neither overwrote the other.
  std::set<std::string> contents;
  for (const auto& e : fs::directory_iterator(Native("out/inbox"))) {
    ++files;
    contents.insert(ReadFile("out/inbox/" + e.path().filename().string()));
  }
  EXPECT_EQ(files, 2);
  EXPECT_EQ(contents, (std::set<std::string>{"pump v2", "other pump"}));
}

TEST_F(EndToEnd, MissingAndRepeatedCandidatesAreRefused) {
  // The third path leads through .. back to the first document, so it is a repeat although it is
  // spelled differently.
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
    <Document>C:\src\parts\GONE.model</Document>
    <Document>C:\src\parts\..\parts\PUMP.model</Document></Input>)",
             std::string(MappedOutput()) + "</Output>");
  Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 1) << o.out << o.err;
  const json& c = o.report["candidates"];
  // Refused candidates keep their entries, in the order listed, so the indexes below match the
  // batch. The size must hold before they are used.
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0]["verdict"], 0);
  EXPECT_EQ(c[1]["verdict"], 71);
  EXPECT_EQ(c[2]["verdict"], -101);
  // The repeat is recognised by the converted path, which is the same for both spellings.
  EXPECT_EQ(c[2]["converted"], c[0]["converted"]);
  EXPECT_EQ(o.report["summary"]["refused"], 2);
  // One written and two refused make up the three candidates; the refusals give exit code 1 but do
  // not hold up the good document.
  EXPECT_EQ(o.report["summary"]["written"], 1);
  EXPECT_TRUE(Exists("out/released/parts/PUMP.model"));
}

TEST_F(EndToEnd, HostSaveCopiesToThePathTheProviderGives) {
  fs::create_directories(Native("out/hostsave"));
  // Written out in full because WriteBatch() sets the folder for another key. Inserting X at
  // column 1 turns PUMP.model into XPUMP.model.
  WriteBatchFile(R"(<Batch>
  <Drive letter="C" root="vault"/><Drive letter="D" root="out"/>
  <MappingDirectory key="\ DEFAULT \">D:\hostsave</MappingDirectory>
  <Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>
  <Output provider="File" save="host">
    <Tag name="Rename_scope"><Value>Yes</Value></Tag>
    <Tag name="Insert_Mode"><Value>Insert</Value></Tag>
    <Tag name="Insert_string"><Value>X</Value></Tag>
    <Tag name="Insert_fromcolumn"><Value>1</Value></Tag>
  </Output>
</Batch>)");
  Outcome o = Run(RunBatch());
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_EQ(ReadFile("out/hostsave/XPUMP.model"), "pump v2");
  EXPECT_EQ(o.report["summary"]["written"], 1);
  // Only the end is compared, as the folder before it differs with the temporary directory and the
  // system.
  EXPECT_TRUE(o.report["documents"][0]["save"]["target"].get<std::string>().ends_with("XPUMP.model"));

  // Replacing is off by default: the host leaves the file it wrote as it is, and the document fails with 81.
  WriteFile("vault/src/parts/PUMP.model", "pump v3");
  Outcome again = Run(RunBatch());
  EXPECT_EQ(again.exitCode, 1) << again.out << again.err;
  EXPECT_EQ(ReadFile("out/hostsave/XPUMP.model"), "pump v2");
  EXPECT_EQ(again.report["summary"]["failed"], 1);
  EXPECT_EQ(again.report["documents"][0]["save"]["messages"].back()["number"], 81);
}

TEST_F(EndToEnd, DryRunLeavesTheDiskAsItWas) {
  WriteFile("out/released/parts/PUMP.model", "pump v1");
  // Replacing and back-ups are both on, so a real run would change PUMP.model, add a back-up and
  // create the drawings folder; the checks below look for each of these.
  WriteBatch(AllSources(), std::string(MappedOutput()) + R"(
    <Tag name="File_replace"><Value>Yes</Value></Tag>
    <Tag name="SaveBackUpData"><Value>Yes</Value></Tag>
  </Output>)");
  Outcome o = Run(RunBatch() + " --dry-run");
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_EQ(o.report["dryRun"], true);
  EXPECT_EQ(ReadFile("out/released/parts/PUMP.model"), "pump v1");
  EXPECT_FALSE(Exists("out/released/parts/VALVE.model"));
  EXPECT_FALSE(Exists("out/released/drawings"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(Native("out/released/parts"))) ++entries;
  // The one entry is the earlier PUMP.model: neither a back-up nor a temporary file was left
  // beside it.
  EXPECT_EQ(entries, 1);
  EXPECT_NE(o.out.find("would write"), std::string::npos) << o.out;
}

TEST_F(EndToEnd, AMalformedBatchFileStopsBeforeAnythingIsWritten) {
  // The stray element stands on the third line of this text, which is the line number the error
  // must name.
  WriteFile("batch.xml", "<Batch>\n  <Input provider=\"File\">\n    <Sauce/>\n  </Input>\n</Batch>\n");
  Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.err.find("batch.xml:3: <Sauce> is not allowed in <Input>"), std::string::npos) << o.err;
  // Run() deletes the report before it starts the program, so a report found here could only be
  // this run's.
  EXPECT_FALSE(Exists("report.json"));

  Outcome missing = Run("run " + Quoted(Native("none.xml")));
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read the batch file"), std::string::npos);

  // No report is asked for, since the extra arguments would make this something other than a bare
  // run command. Wrong usage has its own exit code, 64, apart from the 2 of an unusable batch.
  Outcome usage = Run("run", false);
  EXPECT_EQ(usage.exitCode, 64);
}

TEST_F(EndToEnd, AMissingProviderIsFatal) {
  // The batch is well formed, but it names a provider the program does not have; that stops the
  // run with exit code 2, not with a refusal for each document.
  WriteBatch(R"(<Input provider="Vault"><Document>C:\src\parts\PUMP.model</Document></Input>)", "");
  Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_NE(o.err.find("no provider named \"Vault\""), std::string::npos) << o.err;
}

TEST_F(EndToEnd, CheckShowsTheVerdictsAndWritesNothing) {
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
    <Document>C:\src\parts\GONE.model</Document></Input>)",
             std::string(MappedOutput()) + "</Output>");
  // The result is read from standard output, so no report file is requested and the text must be
  // JSON from end to end.
  Outcome o = Run("check " + Quoted(Native("batch.xml")) + " --json", false);
  EXPECT_EQ(o.exitCode, 1) << o.err;
  json j = json::parse(o.out);
  EXPECT_EQ(j["summary"]["candidates"], 2);
  EXPECT_EQ(j["summary"]["refused"], 1);
  EXPECT_EQ(j["candidates"][1]["verdict"], 71);
  // Even the receiving folder that a run would make for the accepted document is absent.
  EXPECT_FALSE(Exists("out/released/parts"));
}

TEST_F(EndToEnd, TagsShowsTheValuesAfterTheBatchFileAndTheValuatedOnes) {
  WriteBatch(AllSources(), std::string(MappedOutput()) + R"(
    <Tag name="File_replace"><Value>y</Value></Tag>
  </Output>)");
  Outcome o = Run("tags " + Quoted(Native("batch.xml")) + " --json", false);
  ASSERT_EQ(o.exitCode, 0) << o.err;
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(o.out);  // keeps the listed order
  const nlohmann::ordered_json& tags = j["output"]["tags"];
  // The batch sets three tags, yet 16 are listed: those it does not mention appear too, such as
  // Rename_scope, which comes first.
  ASSERT_EQ(tags.size(), 16u);
  EXPECT_EQ(tags.begin().key(), "Rename_scope");
  // The y of the batch is shown in its normal form, Yes.
  EXPECT_EQ(tags["File_replace"], nlohmann::ordered_json::array({"Yes"}));
  // On Windows the batch file was written with real folders in place of C: and D:, so the expected
  // text goes through the same conversion.
  EXPECT_EQ(tags["Directory_mapping"][0], Localised("IN=C:\\src\\parts OUT=D:\\released\\parts RES=p"));
  const nlohmann::ordered_json& valuated = j["output"]["valuated"];
  EXPECT_NE(std::find(valuated.begin(), valuated.end(), "File_replace"), valuated.end());
  EXPECT_TRUE(j.contains("input"));
}

}  // namespace
