// End-to-end: where --report may write. The path is checked before anything is written; a device, a FIFO or
// a terminal is written into and never replaced; a regular file is written whole, through a link to where it
// leads; the run's own files (the batch file, its sources, targets and back-ups) are never replaced by it.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <map>

#include "EndToEndFixture.h"

namespace {

using namespace endtoend;

class ReportPath : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    WriteBatch(R"(<Input provider="File"><Document>C:\src\parts\PUMP.model</Document></Input>)",
               std::string(MappedOutput()) + "</Output>");
  }
  Outcome RunWithReport(const std::string& iReport) {
    return Run(RunBatch() + " --report " + Quoted(iReport), false);
  }
  // Every file under the test's folder with its content (the program's own output aside).
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(Native())) {
      const std::string name = fs::relative(e.path(), Native()).generic_string();
      if (name.rfind("std", 0) == 0 || !e.is_regular_file() || e.is_symlink()) continue;
      files[name] = ReadFile(name);
    }
    return files;
  }
};

TEST_F(ReportPath, APathNoReportCanBeWrittenAtStopsTheRunBeforeAnythingIsWritten) {
  fs::create_directories(Native("a-folder"));
  const struct {
    std::string path;
    const char* why;
  } cases[] = {{Native("nosuchdir/r.json"), "no such folder"},
               {Native("a-folder"), "it is a folder"},
               {Native("batch.xml"), "would replace"}};
  for (const auto& c : cases) {
    const auto before = Files();
    const Outcome o = RunWithReport(c.path);
    EXPECT_EQ(o.exitCode, 2) << c.path;
    EXPECT_NE(o.err.find(c.why), std::string::npos) << c.path << ": " << o.err;
    EXPECT_EQ(Files(), before) << c.path << ": nothing written";
  }
}

// A report path that is a source or the target of a document stops the run before anything is written (a
// file the run makes on its way, a back-up, is found before the report is written, which is then not
// written).
TEST_F(ReportPath, TheRunsOwnFilesAreNeverReplacedByItsReport) {
  const std::string target = "out/released/parts/PUMP.model";
  const struct {
    const char* what;
    std::string path;
    std::string present;  // an earlier target, "" for none
  } cases[] = {{"a source", Native("vault/src/parts/PUMP.model"), ""},
               {"a target to be written", Native(target), ""},
               {"a target to be replaced", Native(target), "earlier pump"},
               {"a link to a target", Native("to-target"), "earlier pump"}};
  fs::create_symlink(Native(target), Native("to-target"));
  for (const auto& c : cases) {
    fs::remove_all(Native("out/released"));
    fs::create_directories(Native("out/released/parts"));
    if (!c.present.empty()) WriteFile(target, c.present);
    const auto before = Files();
    const Outcome o = RunWithReport(c.path);
    EXPECT_EQ(o.exitCode, 2) << c.what << o.err;
    EXPECT_NE(o.err.find("a file of the run"), std::string::npos) << c.what << o.err;
    EXPECT_EQ(ReadFile("vault/src/parts/PUMP.model"), "pump v2") << c.what;
    EXPECT_EQ(Files(), before) << c.what << ": nothing written";
  }
}

TEST_F(ReportPath, ADeviceAFifoOrALinkToOneIsWrittenIntoAndNeverReplaced) {
  // A device node of this test's own (the machine's null device, by its numbers), where it may be made.
  const bool device = ::mknod(Native("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  ASSERT_EQ(::mkfifo(Native("fifo").c_str(), 0666), 0);
  fs::create_symlink(Native("fifo"), Native("to-fifo"));
  std::vector<std::string> paths = {"fifo", "to-fifo"};
  if (device) paths.push_back("null");
  for (const std::string& path : paths) {
    fs::remove_all(Native("out/released"));
    fs::create_directories(Native("out/released"));
    // A reader of the FIFO, as a pipeline's next command would be (the device takes what it is given).
    const std::string reader = path == "null" ? "" : "cat fifo >read.txt & ";
    const std::string command = "cd " + Quoted(Native()) + " && { " + reader + Quoted(Program()) +
                                " run batch.xml --no-progress --quiet --report " + path +
                                " >/dev/null 2>err.txt; echo $? >rc.txt; wait; }";
    ASSERT_EQ(std::system(command.c_str()), 0) << path;
    EXPECT_EQ(ReadFile("rc.txt"), "0\n") << path << ReadFile("err.txt");
    if (path != "null") {
      EXPECT_NE(ReadFile("read.txt").find("\"documents\""), std::string::npos) << path;
    }
    EXPECT_TRUE(fs::is_fifo(Native("fifo"))) << path;
    EXPECT_TRUE(fs::is_symlink(Native("to-fifo"))) << path;
    if (device) {
      EXPECT_TRUE(fs::is_character_file(Native("null"))) << path;
    }
  }
}

TEST_F(ReportPath, ADashWritesTheReportToStandardOutputAndALinkToAFileIsWrittenThrough) {
  // Standard output is the report alone, whole (a JSON reader takes it); the lines go to standard error.
  for (const char* quiet : {" --quiet", ""}) {
    const Outcome dash = Run(RunBatch() + quiet + " --report -", false);
    EXPECT_EQ(dash.exitCode, 0) << dash.err;
    const nlohmann::json report = nlohmann::json::parse(dash.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << quiet << ": " << dash.out;
    EXPECT_EQ(report["summary"]["written"], 1) << quiet;
    EXPECT_NE(dash.err.find("1 written"), std::string::npos) << quiet << ": " << dash.err;
    fs::remove_all(Native("out/released"));
    fs::create_directories(Native("out/released"));
  }
  fs::remove_all(Native("out/released"));
  fs::create_directories(Native("out/released"));
  WriteFile("reports/last.json", "earlier");
  fs::create_symlink(Native("reports/last.json"), Native("report-link.json"));
  const Outcome linked = RunWithReport(Native("report-link.json"));
  EXPECT_EQ(linked.exitCode, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(Native("report-link.json")));
  EXPECT_NE(ReadFile("reports/last.json").find("\"documents\""), std::string::npos);
}

}  // namespace
