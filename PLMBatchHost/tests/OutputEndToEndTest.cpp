// End-to-end: what plmbatch prints while it runs, how a stop request ends it, and names that are not
// plain text. Pipes and signals are given by the POSIX shell, as a user's shell gives them.
#include <set>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "EndToEndFixture.h"

namespace {

using namespace endtoend;

TEST_F(EndToEnd, FailuresGoToStandardErrorAndStayUnderQuiet) {
  WriteFile("out/released/parts/PUMP.model", "pump v1");
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
    <Document>C:\src\parts\VALVE.model</Document><Document>C:\src\parts\GONE.model</Document></Input>)",
             std::string(MappedOutput()) + "</Output>");
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "--quiet" : "lines");
    fs::remove(Native("out/released/parts/VALVE.model"));
    Outcome o = Run(RunBatch() + (quiet ? " --quiet" : ""));
    EXPECT_EQ(o.exitCode, 1);
    // The refusal and the failure (PUMP present, replacing off) on standard error, whatever the flags.
    EXPECT_EQ(o.err.rfind("refused      ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find("GONE.model"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("\nfailed       "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("PUMP.model"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("written      "), std::string::npos) << o.err;
    // Standard output: the written document unless quiet, then the summary alone.
    const std::string summary = "3 candidates, 1 refused, 1 written, 0 not written, 1 failed\n";
    if (quiet) {
      EXPECT_EQ(o.out, summary);
    } else {
      EXPECT_EQ(o.out.rfind("written      ", 0), 0u) << o.out;
      EXPECT_NE(o.out.find("VALVE.model -> "), std::string::npos) << o.out;
      EXPECT_TRUE(o.out.ends_with(summary)) << o.out;
    }
  }
}

TEST_F(EndToEnd, TheHostSpeaksTheLanguageOfTheBatch) {
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
    <Document>C:\src\parts\GONE.model</Document></Input>)",
             std::string(MappedOutput()) + "</Output>");
  Outcome french = Run(RunBatch() + " --lang fr");
  EXPECT_EQ(french.exitCode, 1) << french.err;
  EXPECT_EQ(french.out.rfind("écrit        ", 0), 0u) << french.out;
  EXPECT_NE(french.out.find("\n2 candidats, 1 refusés, 1 écrits, 0 non écrits, 0 en échec\n"),
            std::string::npos)
      << french.out;
  EXPECT_EQ(french.err.rfind("refusé       ", 0), 0u) << french.err;
  EXPECT_NE(french.err.find("est introuvable"), std::string::npos) << french.err;

  Outcome dry = Run(RunBatch() + " --lang fr --dry-run");
  EXPECT_NE(dry.out.find("Essai à blanc : 2 candidats"), std::string::npos) << dry.out;
  Outcome variable = Run(RunBatch() + " --lang=fr --var NOVALUE", false);
  EXPECT_EQ(variable.exitCode, 64);  // a usage error
  EXPECT_NE(variable.err.find("--var attend NOM=VALEUR, pas « NOVALUE »"), std::string::npos) << variable.err;
  Outcome help = Run("run --help --lang fr", false);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Écrire le rapport JSON dans FICHIER"), std::string::npos) << help.out;
}

// Each mistake of the command line is a usage error (64) said in the run's language, with the name meant.
TEST_F(EndToEnd, ACommandLineMistakeIsToldWithTheOneMeant) {
  struct Case {
    std::string arguments, message;
  };
  const std::string batch = Quoted(Native("batch.xml"));
  const Case cases[] = {
      {"runn " + batch, "plmbatch: unknown command \"runn\"; did you mean \"run\"?\n"},
      {"chek --lang fr", "plmbatch: commande inconnue « chek » ; vouliez-vous dire « check » ?\n"},
      {"deploy",
       "plmbatch: unknown command \"deploy\"; the commands are run, check, tags, report and undo\n"},
      {"",
       "plmbatch: a command is required: run, check, tags, report or undo (plmbatch --help tells more)\n"},
      {"report merg a.json -o b.json",
       "plmbatch: unknown command \"report merg\"; did you mean \"report merge\"?\n"},
      {"run " + batch + " --dryrun",
       "plmbatch: unknown option \"--dryrun\"; did you mean \"--dry-run\"?\nplmbatch run --help tells "
       "more\n"},
      {"run " + batch + " --dryrun --lang fr",
       "plmbatch: option inconnue « --dryrun » ; vouliez-vous dire « --dry-run » ?\nplmbatch run --help en "
       "dit "
       "plus\n"},
      {"run --lang fr", "plmbatch: batch est obligatoire\nplmbatch run --help en dit plus\n"},
      {"run " + batch + " --jobs 0 --lang fr",
       "plmbatch: --jobs attend un nombre de 1 à 256, pas « 0 »\nplmbatch run --help en dit plus\n"},
      {"run " + batch + " other.xml",
       "plmbatch: the argument \"other.xml\" is not expected\nplmbatch run --help tells more\n"},
      {"run " + batch + " --report", "plmbatch: --report needs a value\nplmbatch run --help tells more\n"},
      {"report merge a.json --lang fr",
       "plmbatch: -o est obligatoire\nplmbatch report merge --help en dit plus\n"},
      {"report", "plmbatch: a command is required: merge\nplmbatch report --help tells more\n"},
  };
  for (const Case& c : cases) {
    Outcome o = Run(c.arguments, false);
    EXPECT_EQ(o.exitCode, 64) << c.arguments;
    EXPECT_EQ(o.err, c.message) << c.arguments;
    EXPECT_EQ(o.out, "") << c.arguments;
  }
  Outcome help = Run("run --help --lang fr", false);
  for (const char* french : {"Utilisation", "FICHIER", "OBLIGATOIRE", "--trace ", "--jobs N"})
    EXPECT_NE(help.out.find(french), std::string::npos) << french << "\n" << help.out;
  for (const char* english : {"TEXT", "INT", "{}", "FILE"})
    EXPECT_EQ(help.out.find(english), std::string::npos) << english << "\n" << help.out;
}

// --trace alone traces to standard error: the word after it is the batch file, never the trace's file.
TEST_F(EndToEnd, OnlyTraceEqualsFileNamesATraceFile) {
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)",
             std::string(MappedOutput()) + "</Output>");
  const std::string batchText = ReadFile("batch.xml");
  Outcome toError = Run("run --trace " + Quoted(Native("batch.xml")) + " --no-progress --jobs 1");
  ASSERT_EQ(toError.exitCode, 0) << toError.err;
  EXPECT_EQ(ReadFile("batch.xml"), batchText);
  EXPECT_EQ(ReadFile("out/released/parts/PUMP.model"), "pump v2");
  EXPECT_NE(toError.err, "");
  fs::remove(Native("out/released/parts/PUMP.model"));
  Outcome toFile = Run(RunBatch() + " --trace=" + Quoted(Native("trace.txt")));
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(toFile.err, "");
  EXPECT_EQ(ReadFile("trace.txt").find(toError.err.substr(0, toError.err.find('\n'))), 0u) << toError.err;
}

TEST_F(EndToEnd, TheReportTellsWhatEachSaveDidAndTheLinesSayTheSame) {
  WriteFile("out/released/parts/PUMP.model", "pump v1");
  WriteFile("vault/src/other/LOOSE.model", "loose");
  fs::create_directories(Native("out/inbox"));
  WriteBatch(
      R"(<Input provider="File"><Folder recursive="yes" include="*.model;*.drw">C:\src</Folder></Input>)",
      std::string(MappedOutput()) + R"(
    <Tag name="File_replace"><Value>Yes</Value></Tag>
    <Tag name="SaveBackUpData"><Value>Yes</Value></Tag>
  </Output>)");
  Outcome o = Run(RunBatch());
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  struct Expected {
    const char* display;  // the end of the document's path
    const char* status;
    int backUps;
    int line;  // 0: no mapping line
  };
  const Expected expected[] = {{"drawings/PUMP.drw", "written", 0, 2},
                               {"other/LOOSE.model", "written", 0, 0},
                               {"parts/PUMP.model", "replaced", 1, 1},
                               {"parts/VALVE.model", "written", 0, 1}};
  const json& documents = o.report["documents"];
  ASSERT_EQ(documents.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const json& d = documents[i];
    SCOPED_TRACE(expected[i].display);
    EXPECT_TRUE(fs::path(d["display"].get<std::string>()).generic_string().ends_with(expected[i].display));
    EXPECT_EQ(d["status"], expected[i].status);
    EXPECT_EQ(d["conflict"], false);
    EXPECT_EQ(d["mapping"]["fallback"], false);
    EXPECT_EQ(d["mapping"]["line"], expected[i].line == 0 ? json(nullptr) : json(expected[i].line));
    ASSERT_EQ(d["backups"].size(), static_cast<std::size_t>(expected[i].backUps));
    for (const json& backUp : d["backups"])
      EXPECT_EQ(ReadFile(fs::relative(backUp.get<std::string>(), Native()).string()), "pump v1");
    // The target in its native form names the file written.
    EXPECT_EQ(ReadFile(fs::relative(d["save"]["targetNative"].get<std::string>(), Native()).string()),
              ReadFile(fs::relative(d["display"].get<std::string>(), Native()).string()));
  }
  EXPECT_EQ(o.report["summary"]["conflicts"], 0);
  EXPECT_NE(
      o.out.find("replaced     " + documents[2]["display"].get<std::string>() + " -> " +
                 documents[2]["save"]["targetNative"].get<std::string>() + " (back-up: PUMP.model.DLC."),
      std::string::npos)
      << o.out;
}

TEST_F(EndToEnd, AFolderThatCannotBeMadeFallsBackToAnEarlierLine) {
  WriteFile("out/blocker", "a file where the mapping wants a folder");
  WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)",
             R"(<Output provider="File">
    <Tag name="Directory_mapping">
      <Value>IN=C:\src\parts OUT=D:\released\parts RES=p</Value>
      <Value>IN=C:\src\parts OUT=D:\blocker\parts RES=p</Value>
    </Tag>
    <Tag name="KeepFileTree"><Value>Yes</Value></Tag></Output>)");
  Outcome o = Run(RunBatch());
  ASSERT_EQ(o.exitCode, 0) << o.out << o.err;
  EXPECT_EQ(ReadFile("out/released/parts/PUMP.model"), "pump v2");
  const json& d = o.report["documents"][0];
  EXPECT_EQ(d["mapping"]["line"], 1);
  EXPECT_EQ(d["mapping"]["fallback"], true);
  EXPECT_NE(o.out.find("PUMP.model (fallback: the mapped folder cannot be used)\n"), std::string::npos)
      << o.out;
}

// The second of two documents of one target is a conflict where the first wrote it; where neither could
// (a present file, replacing off: both refused), there is none.
TEST_F(EndToEnd, TwoDocumentsOfOneTargetAreAConflict) {
  WriteFile("vault/src/copy/PUMP.model", "another pump");
  const struct {
    const char* replace;
    bool present;  // a file at the target before the run
    const char* first;
    const char* second;
    int conflicts;
  } cases[] = {
      {"No", false, "written", "failed", 1},
      {"Yes", false, "written", "replaced", 1},
      {"No", true, "failed", "failed", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.replace) + (c.present ? ", present" : ""));
    fs::remove_all(Native("out/released"));
    fs::create_directories(Native("out/released"));
    if (c.present) WriteFile("out/released/PUMP.model", "earlier pump");
    WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document>
      <Document>C:\src\copy\PUMP.model</Document></Input>)",
               std::string(R"(<Output provider="File">
      <Tag name="Directory_mapping">
        <Value>IN=C:\src\parts OUT=D:\released RES=p</Value>
        <Value>IN=C:\src\copy OUT=D:\released RES=p</Value>
      </Tag>
      <Tag name="KeepFileTree"><Value>Yes</Value></Tag>
      <Tag name="File_replace"><Value>)") +
                   c.replace + "</Value></Tag></Output>");
    Outcome o = Run(RunBatch());
    EXPECT_EQ(o.exitCode, 1) << o.out << o.err;
    const json& documents = o.report["documents"];
    EXPECT_EQ(documents[0]["status"], c.first);
    EXPECT_EQ(documents[1]["status"], c.second);
    EXPECT_EQ(documents[0]["conflict"], false);
    EXPECT_EQ(documents[1]["conflict"], c.conflicts == 1);
    EXPECT_EQ(o.report["summary"]["conflicts"], c.conflicts);
    if (c.conflicts == 1) {
      EXPECT_EQ(o.err.rfind("conflict     ", 0), 0u) << o.err;
      EXPECT_NE(o.err.find("an earlier document of this batch wrote this target"), std::string::npos)
          << o.err;
      EXPECT_NE(o.out.find(", 1 conflicts\n"), std::string::npos) << o.out;
    } else {
      EXPECT_EQ(o.err.find("conflict"), std::string::npos) << o.err;
      EXPECT_EQ(ReadFile("out/released/PUMP.model"), "earlier pump");
    }
  }
}

TEST_F(EndToEnd, HostSavesReportMessageNumbersAndKeepTheNonModifiedRules) {
  fs::create_directories(Native("out/hostsave"));
  WriteFile("out/hostsave/VALVE.model", "valve v0");
  WriteBatchFile(R"(<Batch>
  <Drive letter="C" root="vault"/><Drive letter="D" root="out"/>
  <MappingDirectory key="\ DEFAULT \">D:\hostsave</MappingDirectory>
  <Input provider="File"><Document modified="no">C:\src\parts\PUMP.model</Document>
    <Document>C:\src\parts\VALVE.model</Document><Document>C:\src\drawings\PUMP.drw</Document></Input>
  <Output provider="File" save="host"/>
</Batch>)");
  Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 1) << o.out << o.err;
  const json& documents = o.report["documents"];
  ASSERT_EQ(documents.size(), 3u);
  // Not modified and no tag asks for it: not written, as with the provider's own save.
  EXPECT_EQ(documents[0]["status"], "notWritten");
  EXPECT_EQ(documents[0]["save"]["messages"][0]["number"], -103);
  EXPECT_EQ(documents[0]["save"]["code"], 0);
  EXPECT_FALSE(Exists("out/hostsave/PUMP.model"));
  // Present and replacing off: code 81, the message's number.
  EXPECT_EQ(documents[1]["status"], "failed");
  EXPECT_EQ(documents[1]["save"]["code"], 81);
  EXPECT_EQ(ReadFile("out/hostsave/VALVE.model"), "valve v0");
  EXPECT_EQ(documents[2]["status"], "written");
  EXPECT_EQ(documents[2]["save"]["code"], 0);
  EXPECT_EQ(documents[2]["mapping"], nullptr);
  EXPECT_EQ(ReadFile("out/hostsave/PUMP.drw"), "drawing v1");
}

// A non-modified document that a host save writes keeps its name unless its renaming is asked for, as with
// the provider's own save, and the file of the name it does not take is neither replaced nor backed up (only
// the file of its current name is, as the provider's save options back it up): a FIFO there is not even
// read.
TEST_F(EndToEnd, HostSavesRenameANonModifiedDocumentOnlyWhenAsked) {
  const struct {
    const char* renameNonModified;
    const char* written;
    const char* notWritten;  // present before the run, and left as it is
    std::size_t itsBackUps;  // back-ups of it
    bool fifo;               // it is a FIFO, not a file
  } cases[] = {
    {"No", "PUMP.model", "PUMP_V2.model", 0, false},
    {"Yes", "PUMP_V2.model", "PUMP.model", 1, false},
#if !defined(_WIN32)
    {"No", "PUMP.model", "PUMP_V2.model", 0, true}
#endif
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.renameNonModified) + (c.fifo ? " fifo" : "");
    fs::remove_all(Native("out/hostsave"));
    fs::create_directories(Native("out/hostsave"));
    const std::string present = std::string("out/hostsave/") + c.notWritten;
    if (!c.fifo) WriteFile(present, "earlier");
#if !defined(_WIN32)
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(Native(present).c_str(), 0644), 0);
    }
#endif
    WriteBatchFile(std::string(R"(<Batch>
  <Drive letter="C" root="vault"/><Drive letter="D" root="out"/>
  <MappingDirectory key="\ DEFAULT \">D:\hostsave</MappingDirectory>
  <Input provider="File"><Document modified="no">C:\src\parts\PUMP.model</Document></Input>
  <Output provider="File" save="host">
    <Tag name="File_Save_nonmodified_Doc"><Value>Yes</Value></Tag>
    <Tag name="File_Rename_nonmodified_Doc"><Value>)") +
                   c.renameNonModified + R"(</Value></Tag>
    <Tag name="Rename_scope"><Value>Yes</Value></Tag>
    <Tag name="Append_string_status"><Value>Yes</Value></Tag>
    <Tag name="Append_string"><Value>_V2</Value></Tag>
    <Tag name="File_replace"><Value>Yes</Value></Tag>
    <Tag name="SaveBackUpData"><Value>Yes</Value></Tag>
  </Output>
</Batch>)");
    Outcome o = Run(RunBatch());
    EXPECT_EQ(o.exitCode, 0) << what << o.out << o.err;
    EXPECT_EQ(ReadFile(std::string("out/hostsave/") + c.written), "pump v2") << what;
    if (!c.fifo) {
      EXPECT_EQ(ReadFile(present), "earlier") << what;
    }
    std::size_t backUps = 0;
    for (const auto& entry : fs::directory_iterator(Native("out/hostsave")))
      backUps += entry.path().filename().string().rfind(std::string(c.notWritten) + ".DLC.", 0) == 0;
    EXPECT_EQ(backUps, c.itsBackUps) << what;
  }
}

#if !defined(_WIN32)

class LiveRun : public EndToEnd {
 protected:
  static constexpr int kDocuments = 2000;

  // kDocuments files mapped to out/many, each holding its own name.
  void SetUp() override {
    EndToEnd::SetUp();
    for (int i = 0; i < kDocuments; ++i) WriteFile("vault/src/many/" + Name(i), Name(i));
    fs::create_directories(Native("out/many"));
    WriteBatch(R"(<Input provider="File"><Folder include="*.model">C:\src\many</Folder></Input>)",
               R"(<Output provider="File"><Tag name="Directory_mapping">
                    <Value>IN=C:\src\many OUT=D:\many RES=m</Value></Tag></Output>)");
  }
  static std::string Name(int iIndex) { return "doc" + std::to_string(10000 + iIndex) + ".model"; }

  // Runs a shell script in the test's folder; answers its exit status.
  int Shell(const std::string& iScript) {
    const std::string command = "cd " + Quoted(Native()) + " && { " + iScript + "; }";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The command that runs the batch with its pid in pid.txt, its exit code in rc.txt and its standard
  // error in stderr.txt, writing on standard output (the signals are delivered as to a foreground job).
  std::string Plmbatch(const std::string& iArguments) {
    return "{ sh -c 'echo $$ >pid.txt; exec env --default-signal=INT,TERM \"$0\" \"$@\"' " +
           Quoted(Program()) + " run batch.xml --no-progress " + iArguments +
           " 2>stderr.txt </dev/null; echo $? >rc.txt; }";
  }

  std::set<std::string> NamesIn(const std::string& iFolder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Native(iFolder))) names.insert(e.path().filename().string());
    return names;
  }
};

TEST_F(LiveRun, LinesReachAPipeWhileTheRunGoesOn) {
  // The reader counts the copies when the first line comes. A run that printed at its end would have made
  // all of them; one that prints as it goes is held by the full pipe long before.
  ASSERT_EQ(Shell(Plmbatch("") + " | { IFS= read -r first; echo \"$first\" >first.txt; ls out/many | wc -l "
                                 ">count.txt; cat >/dev/null; }"),
            0);
  EXPECT_EQ(ReadFile("rc.txt"), "0\n");
  EXPECT_EQ(ReadFile("first.txt").rfind("written      ", 0), 0u) << ReadFile("first.txt");
  EXPECT_LT(std::stoi(ReadFile("count.txt")), kDocuments);
  EXPECT_EQ(NamesIn("out/many").size(), static_cast<std::size_t>(kDocuments));
}

TEST_F(LiveRun, AStopRequestEndsTheRunAfterTheDocumentBeingWritten) {
  struct Case {
    const char* signal;
    int exitCode;
  };
  for (const Case& c : {Case{"INT", 130}, Case{"TERM", 143}}) {
    SCOPED_TRACE(c.signal);
    fs::remove_all(Native("out/many"));
    fs::create_directories(Native("out/many"));
    fs::remove(Native("report.json"));
    // The signal comes after the first line, while the run is held by the pipe; the reader then drains it.
    Shell(Plmbatch("--report report.json") + " | { IFS= read -r first; kill -" + c.signal +
          " \"$(cat pid.txt)\"; cat >stdout.txt; }");
    EXPECT_EQ(ReadFile("rc.txt"), std::to_string(c.exitCode) + "\n") << ReadFile("stderr.txt");
    ASSERT_TRUE(Exists("report.json"));
    const json report = json::parse(ReadFile("report.json"));
    EXPECT_EQ(report["interrupted"], true);
    EXPECT_EQ(report["exitCode"], c.exitCode);
    const json& documents = report["documents"];
    ASSERT_GT(documents.size(), 0u);
    ASSERT_LT(documents.size(), static_cast<std::size_t>(kDocuments));
    EXPECT_EQ(report["summary"]["written"], documents.size());
    // Exactly the documents reported are on disk, each whole, and no temporary file is left.
    const std::set<std::string> names = NamesIn("out/many");
    EXPECT_EQ(names.size(), documents.size());
    for (const std::string& name : names) {
      EXPECT_NE(name.rfind(velos::TempPrefix(), 0), 0u) << name;
      EXPECT_EQ(ReadFile("out/many/" + name), name);
    }
    EXPECT_NE(ReadFile("stdout.txt")
                  .find("(interrupted after " + std::to_string(documents.size()) + " of " +
                        std::to_string(kDocuments) + " documents)\n"),
              std::string::npos)
        << ReadFile("stdout.txt");
  }
}

TEST_F(LiveRun, ASecondStopRequestEndsTheRunAtOnceWithNoFileHalfWritten) {
  // Two signals of different kinds are both delivered: the first asks, the second ends the process. Sent
  // at once, both may be pending together and taken by two threads in either order; a pause between them
  // has the process take them in the order sent.
  Shell(Plmbatch("--report report.json") +
        " | { IFS= read -r first; kill -INT \"$(cat pid.txt)\"; sleep 0.05; kill -TERM \"$(cat pid.txt)\"; "
        "cat >/dev/null; }");
  // The second signal ends the run where it finds it: before the report, or, on a busy machine where it
  // comes late, after a report that is whole and says the run was interrupted; coming later still, it finds
  // the run ended by the first (130), its report written.
  const std::string rc = ReadFile("rc.txt");
  EXPECT_TRUE(rc == "143\n" || (rc == "130\n" && Exists("report.json"))) << rc;
  if (Exists("report.json")) {
    const json report = json::parse(ReadFile("report.json"), nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(report.is_discarded()) << "a half-written report";
    EXPECT_EQ(report["interrupted"], true);
  }
  const std::set<std::string> names = NamesIn("out/many");
  EXPECT_LT(names.size(), static_cast<std::size_t>(kDocuments));
  for (const std::string& name : names) {
    if (name.rfind(velos::TempPrefix(), 0) == 0)
      continue;  // a temporary is no target: the next run removes it
    EXPECT_EQ(ReadFile("out/many/" + name), name);
  }
}

TEST_F(EndToEnd, NoNameBreaksTheLinesOrTheJson) {
  // A name of invalid UTF-8 (refused: no Windows name), and accepted names holding a line break, an escape
  // character and markup.
  const std::string invalid = "BAD\xFF\xFE.model", newline = "TWO\nLINES.model", escape = "ESC\x1B[2J.model";
  for (const std::string& name : {invalid, newline, escape, std::string("A<BR>B.model")})
    WriteFile("vault/src/odd/" + name, name);
  fs::create_directories(Native("out/odd"));
  WriteBatch(R"(<Input provider="File"><Folder include="*.model">C:\src\odd</Folder></Input>)",
             "<Output provider=\"File\"><Tag name=\"Directory_mapping\">"
             "<Value>IN=C:\\src\\odd OUT=D:\\odd RES=o</Value></Tag></Output>");
  Outcome o = Run(RunBatch());
  EXPECT_EQ(o.exitCode, 1) << o.err;
  ASSERT_TRUE(o.report.is_object()) << o.err;
  EXPECT_EQ(ReadFile("out/odd/" + newline), newline);
  EXPECT_EQ(ReadFile("out/odd/" + escape), escape);
  const json& candidates = o.report["candidates"];
  ASSERT_EQ(candidates.size(), 4u);
  int withBytes = 0;
  for (const json& c : candidates) {
    if (!c.contains("pathBytes")) continue;
    ++withBytes;
    EXPECT_EQ(c["verdict"], 71);
    EXPECT_TRUE(c["pathBytes"].get<std::string>().ends_with("424144fffe2e6d6f64656c")) << c["pathBytes"];
    EXPECT_NE(c["path"].get<std::string>().find("BAD\xEF\xBF\xBD\xEF\xBF\xBD.model"), std::string::npos);
  }
  EXPECT_EQ(withBytes, 1);
  // One line each for the refusal and the three documents, the summary, and no raw control character.
  std::size_t lines = 0;
  for (const std::string* text : {&o.out, &o.err})
    for (const char c : *text) {
      lines += c == '\n';
      EXPECT_FALSE(c != '\n' && static_cast<unsigned char>(c) < 0x20) << *text;
    }
  EXPECT_EQ(lines, 5u) << o.out << o.err;
  EXPECT_NE(o.out.find("TWO\\nLINES.model -> "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("ESC\\x1B[2J.model"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("BAD\xEF\xBF\xBD\xEF\xBF\xBD.model"), std::string::npos) << o.err;

  Outcome check = Run("check " + Quoted(Native("batch.xml")) + " --json", false);
  EXPECT_EQ(check.exitCode, 1) << check.err;
  const json admission = json::parse(check.out);
  EXPECT_EQ(admission["candidates"].size(), 4u);

  // A value that is not UTF-8 in the batch file itself: every command refuses the file, naming the line.
  WriteBatch(
      R"(<Input provider="File"><Folder include="*.model">C:\src\odd</Folder></Input>)",
      "<Output provider=\"File\">\n<Tag name=\"Append_string\"><Value>\xC3\x28</Value></Tag></Output>");
  for (const char* command : {"run", "check", "tags"}) {
    const Outcome refused = Run(std::string(command) + " " + Quoted(Native("batch.xml")), false);
    EXPECT_EQ(refused.exitCode, 2) << command << refused.err;
    EXPECT_NE(refused.err.find("batch.xml:7: "), std::string::npos) << command << refused.err;
  }
}

#endif

}  // namespace
