// The fixture of the end-to-end tests: the built plmbatch program run by the shell on trees in fresh
// temporary folders, with its standard output, standard error, exit code and JSON report.
#pragma once

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace endtoend {

namespace fs = std::filesystem;
using nlohmann::json;

// A path on the command line, quoted for the shell that std::system uses (cmd.exe on Windows).
inline std::string Quoted(const std::string& iPath) {
#if defined(_WIN32)
  return "\"" + iPath + "\"";
#else
  return "'" + iPath + "'";
#endif
}

// The program under test. On Windows the name it was built under is a path of the build machine; the
// program lies beside this test.
inline std::string Program() {
#if defined(_WIN32)
  std::string self;
  if (!velos::ExecutablePath(self).ok()) return PLMBATCH_EXE;
  return self.substr(0, self.rfind('\\') + 1) + fs::path(PLMBATCH_EXE).filename().string();
#else
  return PLMBATCH_EXE;
#endif
}

struct Outcome {
  int exitCode = -1;
  std::string out, err;
  json report;
};

class EndToEnd : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    WriteFile("vault/src/parts/PUMP.model", "pump v2");
    WriteFile("vault/src/parts/VALVE.model", "valve v1");
    WriteFile("vault/src/drawings/PUMP.drw", "drawing v1");
    fs::create_directories(Native("out/released"));
  }

  // The text of a batch file as this system reads it. On Windows the drive letters are the system's own:
  // the batch names the folders themselves where it maps C: (vault) and D: (out) elsewhere.
  std::string Localised(const std::string& iText) const {
#if defined(_WIN32)
    std::string text;
    for (size_t i = 0; i < iText.size();) {
      if (iText.compare(i, 7, "<Drive ") == 0) {
        i = iText.find("/>", i) + 2;
      } else if (iText.compare(i, 3, "C:\\") == 0 || iText.compare(i, 3, "D:\\") == 0) {
        text += Windows(iText[i] == 'C' ? "vault" : "out") + "\\";
        i += 3;
      } else {
        text += iText[i++];
      }
    }
    return text;
#else
    return iText;
#endif
  }

  void WriteBatchFile(const std::string& iText) {
    WriteFile("batch.xml", Localised(iText));
  }

  // A batch with drives C: (vault) and D: (out), the given input and output elements, and the folder that the
  // documents no mapping line places fall back to.
  void WriteBatch(const std::string& iInput, const std::string& iOutput,
                  const std::string& iBatchAttributes = "", const std::string& iFallback = "D:\\inbox") {
    WriteBatchFile("<Batch" + iBatchAttributes +
                   ">\n"
                   "  <Drive letter=\"C\" root=\"vault\"/>\n"
                   "  <Drive letter=\"D\" root=\"out\"/>\n"
                   "  <MappingDirectory key=\"\\ PLMBATCH \\\">" +
                   iFallback + "</MappingDirectory>\n" + iInput + "\n" + iOutput + "\n</Batch>\n");
  }

  Outcome Run(const std::string& iArguments, bool iReport = true) {
    Outcome o;
    const std::string report = Native("report.json");
    std::error_code ignored;
    fs::remove(report, ignored);
#if defined(_WIN32)
    const char* noInput = "NUL";
#else
    const char* noInput = "/dev/null";
#endif
    std::string command =
        Quoted(Program()) + " " + iArguments + (iReport ? " --report " + Quoted(report) : "") + " >" +
        Quoted(Native("stdout.txt")) + " 2>" + Quoted(Native("stderr.txt")) + " <" + noInput;
#if defined(_WIN32)
    command = "\"" + command + "\"";  // cmd /c takes the outer quotes off
    // Under Wine the command shell now and then fails to start (std::system answers -1 and nothing ran, not
    // even the redirections), or starts and does not find the program on a loaded machine (it answers 9009,
    // "Can't recognize ... as an internal or external command", and the program never ran): either is
    // started again. The program itself never exits with 9009.
    constexpr int kShellFoundNoProgram = 9009;
    for (int attempt = 0; attempt < 3; ++attempt) {
      fs::remove(Native("stdout.txt"), ignored);
      o.exitCode = std::system(command.c_str());
      const bool shellFailed = o.exitCode == -1 && !Exists("stdout.txt");
      if (!shellFailed && o.exitCode != kShellFoundNoProgram) break;
    }
#else
    const int status = std::system(command.c_str());
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    o.out = TextOf(ReadFile("stdout.txt"));
    o.err = TextOf(ReadFile("stderr.txt"));
    if (iReport && Exists("report.json")) o.report = json::parse(ReadFile("report.json"));
    return o;
  }

  // A program's text output with the line ends of this system made "\n" (Windows writes "\r\n").
  static std::string TextOf(std::string iText) {
#if defined(_WIN32)
    std::string text;
    for (std::size_t i = 0; i < iText.size(); ++i)
      if (!(iText[i] == '\r' && i + 1 < iText.size() && iText[i + 1] == '\n')) text += iText[i];
    return text;
#else
    return iText;
#endif
  }

  std::string RunBatch() {
    return "run " + Quoted(Native("batch.xml")) + " --no-progress";
  }

  static const char* MappedOutput() {
    return R"(<Output provider="File">
    <Tag name="Directory_mapping">
      <Value>IN=C:\src\parts OUT=D:\released\parts RES=p</Value>
      <Value>IN=C:\src\drawings OUT=D:\released\drawings RES=d</Value>
    </Tag>
    <Tag name="KeepFileTree"><Value>Yes</Value></Tag>)";
  }
  static const char* AllSources() {
    return R"(<Input provider="File"><Folder recursive="yes" include="*.model;*.drw">C:\src</Folder></Input>)";
  }
};

}  // namespace endtoend
