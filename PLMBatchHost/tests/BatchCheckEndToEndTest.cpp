// End-to-end: bad batch files through the real plmbatch (each refused before anything is written, its line
// and its fault said once), the batch file itself, warnings, and mapping trees.
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <map>

#include "EndToEndFixture.h"

namespace {

using namespace endtoend;

// Every file under the test's folder (but the program's own output) with its content.
std::map<std::string, std::string> Snapshot(const std::string& iRoot) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(iRoot)) {
    const std::string name = fs::relative(e.path(), iRoot).generic_string();
    if (name == "batch.xml" || name.rfind("std", 0) == 0) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[name] = e.is_regular_file() ? std::string(std::istreambuf_iterator<char>(in), {}) : "<folder>";
  }
  return files;
}

struct BadBatch {
  const char* input;   // line 5
  const char* output;  // from line 6
  const char* said;    // after "batch.xml:"
};

// Each mistake a batch author makes: exit 2, its line and what is wrong said once, nothing written.
TEST_F(EndToEnd, EveryBadBatchStopsBeforeAnythingIsWrittenAndSaysWhereAndWhy) {
  const char* documents = R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)";
  const BadBatch cases[] = {
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"SaveBackupData\"><Value>Yes</Value></Tag></Output>",
       "7: unknown tag \"SaveBackupData\" for the File provider; did you mean \"SaveBackUpData\"?"},
      {documents, "<Output provider=\"File\">\n<Tag name=\"FileReplace\"><Value>yes</Value></Tag></Output>",
       "7: unknown tag \"FileReplace\" for the File provider; did you mean \"File_replace\"?"},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"SaveBackUpData\"><Value>yes</Value></Tag></Output>",
       "7: the tag \"SaveBackUpData\" takes \"Yes\" or \"No\", written exactly so, not \"yes\""},
      {documents, "<Output provider=\"File\">\n<Tag name=\"KeepFileTree\"><Value> Yes</Value></Tag></Output>",
       "7: the tag \"KeepFileTree\" takes \"Yes\" or \"No\", written exactly so, not \" Yes\""},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"Rename_scope\"><Value>Always</Value></Tag></Output>",
       "7: the tag \"Rename_scope\" takes \"Yes\", \"ifExist\" or \"No\""},
      {documents, "<Output provider=\"File\">\n<Tag name=\"File_replace\"><Value>oui</Value></Tag></Output>",
       "7: the tag \"File_replace\" takes \"yes\" or \"no\""},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"Insert_fromcolumn\"><Value>abc</Value></Tag></Output>",
       "7: the tag \"Insert_fromcolumn\" takes a whole number"},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"Insert_fromcolumn\"><Value>0</Value></Tag></Output>",
       "7: the tag \"Insert_fromcolumn\" takes a whole number"},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"File_replace\"><Value>${REPLAC}</Value></Tag></Output>",
       "7: the variable ${REPLAC} in the tag \"File_replace\" is not defined"},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"File_replace\"><Value>${REPLACE</Value></Tag></Output>",
       "7: the variable ${REPLACE in the tag \"File_replace\" is not defined"},
      {documents,
       "<Output provider=\"File\">\n<Tag "
       "name=\"Directory_mapping\"><Value>IN=C:\\src\\parts</Value></Tag></Output>",
       "7: the mapping line \"IN=C:\\src\\parts\" has no \" OUT=\""},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"Directory_mapping\">\n<Value>C:\\src -> "
       "D:\\x</Value></Tag></Output>",
       "7: the mapping line \"C:\\src -> D:\\x\" does not begin with \"IN=\""},
      {documents,
       "<Output provider=\"File\">\n<Tag name=\"Directory_mapping\"><Value>in=C:\\src\\parts out=D:\\x "
       "res=x</Value></Tag></Output>",
       "7: the mapping line \"in=C:\\src\\parts out=D:\\x res=x\" does not begin with \"IN=\""},
      {R"(<Input provider="File"><Folder include="*.model, *.drw">C:\src</Folder></Input>)", "",
       "5: attribute \"include\" separates its patterns with ';', not ','"},
      {R"(<Input provider="File"><Folder>vault_typo</Folder></Input>)", "",
       "5: cannot list the folder vault_typo: no such folder"},
      {documents, "<Output provider=\"File\">\n<MappingTree in=\"C:\\nothing\" out=\"D:\\x\"/></Output>",
       "7: cannot list the folder C:\\nothing: no such folder"},
      {R"(<Input provider="File"><Document>&xxe;</Document></Input>)", "",
       "5: the reference \"&xxe;\" is not allowed"},
      {R"(<Input provider="Vault"><Document>C:\src\parts\PUMP.model</Document></Input>)", "",
       "5: no provider named \"Vault\""},
  };
  const auto before = Snapshot(Native());
  for (const BadBatch& c : cases) {
    WriteBatch(c.input, c.output);
    const std::string said = Localised(std::string("batch.xml:") + c.said);
    for (const char* command : {"run", "check"}) {
      Outcome o =
          Run(std::string(command) + " " + Quoted(Native("batch.xml")) +
                  (command[0] == 'c' ? "" : " --no-progress --report " + Quoted(Native("report.json"))),
              false);
      EXPECT_EQ(o.exitCode, 2) << command << " " << said << "\n" << o.err;
      EXPECT_NE(o.err.find(said), std::string::npos) << command << ": " << o.err;
      EXPECT_EQ(o.err.find("batch.xml"), o.err.rfind("batch.xml")) << o.err;  // said once
    }
    EXPECT_EQ(Snapshot(Native()), before) << said;
  }
}

// The checks of the batch and the refusals of candidates speak the language of the messages, with the
// file and line said as in English.
TEST_F(EndToEnd, TheChecksAndTheRefusalsOfABatchSpeakFrench) {
  const char* documents = R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)";
#if !defined(_WIN32)
  fs::create_directory_symlink("parts", Native("vault/src/again"));
#endif
  struct Case {
    std::string input, output;
    int exitCode;
    std::string said;  // on standard error
  };
  const Case cases[] = {
    {documents, "<Output provider=\"File\">\n<Tag name=\"SaveBackupData\"><Value>Yes</Value></Tag></Output>",
     2,
     "batch.xml:7: balise « SaveBackupData » inconnue du fournisseur File ; vouliez-vous dire "
     "« SaveBackUpData » ?\n"},
    {documents, "<Output provider=\"File\">\n<Tag name=\"Rename_scope\"><Value>Always</Value></Tag></Output>",
     2,
     "batch.xml:7: la balise « Rename_scope » prend « Yes », « ifExist » ou « No », écrits exactement ainsi, "
     "pas « Always »\n"},
    {documents,
     "<Output provider=\"File\">\n<Tag "
     "name=\"Directory_mapping\"><Value>IN=C:\\src\\parts</Value></Tag></Output>",
     2, Localised("batch.xml:7: la ligne de correspondance « IN=C:\\src\\parts » n'a pas de « OUT= »")},
    {R"(<Input provider="File"><Folder>vault_typo</Folder></Input>)", "", 2,
     "batch.xml:5: impossible de lister le dossier vault_typo : dossier introuvable\n"},
    {R"(<Input provider="File"><Document>&xxe;</Document></Input>)", "", 2,
     "batch.xml:5: la référence « &xxe; » n'est pas permise"},
#if !defined(_WIN32)
    {R"(<Input provider="File"><Folder recursive="yes">C:\src</Folder></Input>)", "", 1,
     "refusé       " + Native("vault/src/again") + ": un lien vers un dossier, non suivi\n"},
#endif
  };
  for (const Case& c : cases) {
    WriteBatch(c.input, c.output);
    Outcome o = Run(RunBatch() + " --lang fr", false);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.said << "\n" << o.err;
    EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
  }
}

// On Windows the drive letters are the system's own: D: alone would be the real drive's root.
#if !defined(_WIN32)
// A mapping tree into a release root that does not exist yet: check says it will be made, the run makes it
// and every document goes to its folder under it (none falls back); the dry run makes nothing.
TEST_F(EndToEnd, AMappingTreeMakesItsMissingOutFolder) {
  fs::create_directories(Native("out/inbox"));
  WriteBatch(AllSources(),
             "<Output provider=\"File\">\n<MappingTree in=\"C:\\src\" out=\"D:\\later\\released\"/>"
             "<Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag></Output>");
  const Outcome check = Run("check " + Quoted(Native("batch.xml")), false);
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_NE(
      check.err.find(Localised("batch.xml:7: warning: the folder \"D:\\later\\released\" does not exist")),
      std::string::npos)
      << check.err;
  const Outcome dry = Run(RunBatch() + " --dry-run");
  EXPECT_EQ(dry.exitCode, 0) << dry.err;
  EXPECT_EQ(dry.report["summary"]["fellBack"], 0);
  EXPECT_FALSE(Exists("out/later"));
  const Outcome run = Run(RunBatch() + " --quiet");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile("out/later/released/parts/PUMP.model"), "pump v2");
  EXPECT_EQ(ReadFile("out/later/released/drawings/PUMP.drw"), "drawing v1");
  EXPECT_EQ(run.report["summary"]["fellBack"], 0);
}

// A line whose OUT cannot be made (its first two levels, never made, are missing) sends its documents to
// "\ PLMBATCH \": check warns with the line, and the run tells each such document on standard error (under
// --quiet too), counts it, and exits 1. A document no line maps goes there as designed: an ordinary line.
TEST_F(EndToEnd, ADocumentWhoseMappedFolderCannotBeMadeFallingBackIsAProblem) {
  fs::create_directories(Native("out/inbox"));
  WriteBatch(AllSources(), R"(<Output provider="File">
<Tag name="Directory_mapping"><Value>IN=C:\src\parts OUT=D:\missing\parts RES=p</Value></Tag>
<Tag name="KeepFileTree"><Value>Yes</Value></Tag></Output>)");
  const Outcome check = Run("check " + Quoted(Native("batch.xml")), false);
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_NE(check.err.find("the OUT folder \"D:\\missing\\parts\" cannot be made"), std::string::npos)
      << check.err;
  const Outcome run = Run(RunBatch() + " --quiet");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.report["summary"]["fellBack"], 2);  // the pump and the valve of parts
  EXPECT_NE(run.err.find("fallback: the mapped folder cannot be used"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("PUMP.drw"), std::string::npos) << "the drawing has no line: " << run.err;
  EXPECT_NE(run.out.find(", 2 fell back"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile("out/inbox/PUMP.drw"), "drawing v1");
}

// A document at the root of a drive is mapped by a line whose IN is that root, written "C:" or "C:\\"; the
// line is used, with no fallback, whether its OUT is a root or not.
TEST_F(EndToEnd, ADocumentAtADriveRootIsMappedByEitherFormOfTheRoot) {
  WriteFile("vault/ROOT.model", "at the root");
  for (const char* in : {"C:", "C:\\"}) {
    for (const char* out : {"D:\\released", "D:"}) {
      fs::remove_all(Native("out"));
      fs::create_directories(Native("out/released"));
      fs::create_directories(Native("out/inbox"));
      WriteBatch(R"(<Input provider="File"><Document>C:\ROOT.model</Document></Input>)",
                 std::string("<Output provider=\"File\"><Tag name=\"Directory_mapping\"><Value>IN=") + in +
                     " OUT=" + out +
                     " RES=r</Value></Tag><Tag name=\"KeepFileTree\"><Value>Yes</Value></Tag></Output>");
      const Outcome o = Run(RunBatch());
      const std::string what = std::string(in) + " " + out;
      EXPECT_EQ(o.exitCode, 0) << what << o.err;
      EXPECT_EQ(ReadFile(std::string("out/") + (out[2] == '\\' ? "released/" : "") + "ROOT.model"),
                "at the root")
          << what;
      EXPECT_EQ(o.report["documents"][0]["mapping"], (json{{"line", 1}, {"fallback", false}})) << what;
    }
  }
}

// What the provider itself holds before a tag is set, a variable defined in a tag that replaces it, and a
// line with an empty RES (which still matches), are read as written: the checks pass them, and the line
// places its documents. (The values each tag takes, and those refused, are in the bad-batch table above.)
TEST_F(EndToEnd, TheProvidersOwnValuesPassTheChecks) {
  const char* const tags[] = {"<Tag name=\"Append_string_status\"><Value>Undef</Value></Tag>",
                              "<Tag name=\"Insert_Mode\"><Value></Value></Tag>",
                              "<Tag name=\"Insert_fromcolumn\"><Value></Value></Tag>",
                              "<Tag name=\"KeepFileTree\"><Value></Value></Tag>",
                              "<Tag name=\"File_replace\"><Value>Yes</Value></Tag>"
                              "<Tag name=\"SaveBackUpData\"><Value>${B}</Value></Tag>"};
  for (const char* tag : tags) {
    fs::remove_all(Native("out/released"));
    fs::create_directories(Native("out/released"));
    WriteBatch(
        R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)",
        std::string("<Output provider=\"File\">") + tag +
            R"(<Tag name="Directory_mapping"><Value>IN=C:\src\parts OUT=D:\released RES=</Value></Tag></Output>)");
    const Outcome check = Run("check " + Quoted(Native("batch.xml")) + " --var B=Yes", false);
    EXPECT_EQ(check.exitCode, 0) << tag << check.err;
    const Outcome run = Run(RunBatch() + " --var B=Yes");
    EXPECT_EQ(run.exitCode, 0) << tag << run.err;
    EXPECT_EQ(ReadFile("out/released/PUMP.model"), "pump v2") << tag;
  }
}

// A "${...}" where variables are not replaced (a tag but two, a mapping tree's attribute, a mapping
// directory) is written as it stands: check and run say so first, the run under --quiet too, and the batch
// still runs.
TEST_F(EndToEnd, AVariableWhereItIsNotReplacedIsAWarning) {
  const struct {
    const char* what;
    const char* output;  // the <Output> element's content
    const char* said;    // the warning, from its line on
    const char* written;
    const char* inbox = "D:\\inbox";  // the \ PLMBATCH \ mapping directory
  } cases[] = {
      {"a tag",
       "<Tag name=\"Append_string_status\"><Value>Yes</Value></Tag>"
       "<Tag name=\"Rename_scope\"><Value>Yes</Value></Tag>\n"
       "<Tag name=\"Append_string\"><Value>${SUFFIX}</Value></Tag>",
       "batch.xml:8: warning: \"${...}\" is not replaced in the tag \"Append_string\"",
       "out/inbox/PUMP${SUFFIX}.model"},
      {"the OUT of a mapping tree", "\n<MappingTree in=\"C:\\src\\parts\" out=\"D:\\released\\${X}\"/>",
       "batch.xml:8: warning: \"${...}\" is not replaced in the attribute \"out\" of <MappingTree>",
       "out/released/${X}/PUMP.model"},
      {"a mapping directory", "",
       "batch.xml:4: warning: \"${...}\" is not replaced in <MappingDirectory key=\"\\ PLMBATCH \\\">",
       "out/${BOX}/PUMP.model", "D:\\${BOX}"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Native("out"));
    fs::create_directories(Native("out/inbox"));
    fs::create_directories(Native("out/released"));
    fs::create_directories(Native("out/${BOX}"));
    WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)",
               std::string("<Output provider=\"File\">\n") + c.output + "</Output>");
    std::string batch = ReadFile("batch.xml");
    const std::string inbox = Localised("D:\\inbox");
    WriteFile("batch.xml", batch.replace(batch.find(inbox), inbox.size(), Localised(c.inbox)));
    const std::string said = Localised(c.said);
    for (const std::string& command : {"check " + Quoted(Native("batch.xml")), RunBatch() + " --quiet"}) {
      const Outcome o = Run(command, false);
      EXPECT_EQ(o.exitCode, 0) << c.what << ": " << command << o.err;
      EXPECT_NE(o.err.find(said), std::string::npos) << c.what << ": " << command << ": " << o.err;
    }
    EXPECT_TRUE(Exists(c.written)) << c.what;
  }
}

TEST_F(EndToEnd, AMappingLineWithAMissingInFolderIsAWarningAndADriveRootAWindowsPath) {
  fs::create_directories(Native("out/inbox"));
  WriteBatch(AllSources(), R"(<Output provider="File">
    <Tag name="Directory_mapping"><Value>IN=C:\src\parts OUT=D: RES=p</Value>
      <Value>IN=C:\src\gone OUT=D:\released RES=g</Value></Tag></Output>)");
  Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_NE(o.err.find(Localised("batch.xml:7: warning: the IN folder \"C:\\src\\gone\" does not exist")),
            std::string::npos)
      << o.err;
  EXPECT_EQ(ReadFile("out/PUMP.model"), "pump v2");  // D: is the drive's root, not a folder named "D:"
  EXPECT_FALSE(Exists("D:"));
}

#endif

#if !defined(_WIN32)
// A drive whose root is no folder (a typo) is the batch's error, in check too, before anything is written.
TEST_F(EndToEnd, ADriveWhoseRootIsNoFolderStopsTheBatch) {
  WriteFile("batch.xml", R"(<Batch>
  <Drive letter="C" root="vault"/>
  <Drive letter="D" root="outt"/>
  <Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>
  <Output provider="File"/>
</Batch>
)");
  const auto before = Snapshot(Native());
  for (const std::string& command : {"check " + Quoted(Native("batch.xml")), RunBatch()}) {
    const Outcome o = Run(command, false);
    EXPECT_EQ(o.exitCode, 2) << command;
    EXPECT_NE(o.err.find("batch.xml:3: the root of drive D: \"outt\" is no folder"), std::string::npos)
        << command << ": " << o.err;
  }
  EXPECT_EQ(Snapshot(Native()), before);
}

TEST_F(EndToEnd, ThePipesAndDevicesAndHugeFilesGivenAsTheBatchAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(Native("pipe.xml").c_str(), 0600), 0);  // nobody writes it: a read would wait for ever
  { std::ofstream huge(Native("huge.xml"), std::ios::binary); }
  fs::resize_file(Native("huge.xml"), (64u << 20) + 1);
  const std::pair<std::string, const char*> cases[] = {{Native("pipe.xml"), "it is not a regular file"},
                                                       {"/dev/zero", "it is not a regular file"},
                                                       {Native("huge.xml"), "it is larger than 64 MiB"},
                                                       {Native("none.xml"), "no such file"}};
  for (const auto& [path, said] : cases) {
    Outcome o = Run("run " + Quoted(path), false);
    EXPECT_EQ(o.exitCode, 2) << path;
    EXPECT_NE(o.err.find(path + ": cannot read the batch file: " + said), std::string::npos) << o.err;
  }
}
#endif

// A tree of folders mirrored by one element; an explicit line for one folder wins over the tree's. Links to
// folders in the tree are not followed, a loop among them neither (alias -> parts, parts/up -> ..).
TEST_F(EndToEnd, AMappingTreeMirrorsANestedTreeAndAnExplicitLineWins) {
  WriteFile("vault/src/parts/pumps/small/MINI.model", "mini");
  fs::create_directories(Native("out/mirror"));  // the provider takes a target's first level to exist
  std::error_code linked;
  fs::create_directory_symlink("parts", Native("vault/src/alias"), linked);
  if (!linked) fs::create_directory_symlink("..", Native("vault/src/parts/up"), linked);
  if (linked) GTEST_SKIP() << "no symbolic links here: " << linked.message();
  WriteBatch(AllSources(), R"(<Output provider="File">
    <MappingTree in="C:\src" out="D:\mirror"/>
    <Tag name="Directory_mapping"><Value>IN=C:\src\drawings OUT=D:\released RES=d</Value></Tag>
    <Tag name="KeepFileTree"><Value>Yes</Value></Tag>
  </Output>)");
  Outcome tags = Run("tags " + Quoted(Native("batch.xml")) + " --json", false);
  ASSERT_EQ(tags.exitCode, 0) << tags.err;
  const json lines = json::parse(tags.out)["output"]["tags"]["Directory_mapping"];
  const json expected = {
      Localised("IN=C:\\src OUT=D:\\mirror RES=tree"),
      Localised("IN=C:\\src\\drawings OUT=D:\\mirror\\drawings RES=tree"),
      Localised("IN=C:\\src\\parts OUT=D:\\mirror\\parts RES=tree"),
      Localised("IN=C:\\src\\parts\\pumps OUT=D:\\mirror\\parts\\pumps RES=tree"),
      Localised("IN=C:\\src\\parts\\pumps\\small OUT=D:\\mirror\\parts\\pumps\\small RES=tree"),
      Localised("IN=C:\\src\\drawings OUT=D:\\released RES=d")};
  EXPECT_EQ(lines, expected);

  // The input's listing refuses the links as candidates (a problem of the run): the run is of the tree.
  fs::remove(Native("vault/src/alias"));
  fs::remove(Native("vault/src/parts/up"));
  Outcome o = Run(RunBatch());
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err << o.report.dump(1);
  EXPECT_EQ(ReadFile("out/mirror/parts/PUMP.model"), "pump v2");
  EXPECT_EQ(ReadFile("out/mirror/parts/VALVE.model"), "valve v1");
  EXPECT_EQ(ReadFile("out/mirror/parts/pumps/small/MINI.model"), "mini");
  EXPECT_EQ(ReadFile("out/released/PUMP.drw"), "drawing v1");
  EXPECT_FALSE(Exists("out/mirror/drawings"));
}

}  // namespace
