// Writing documents end to end on real files: every exit with its result, oRC, report, lock and trace;
// the gates for non-modified documents, "ifExist", names made unique in a flat target, the back-up (its
// name, its content, a name already taken, a failed back-up), the replace policy and a file written onto
// itself.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OutputSideTestSupport.h"
#include "VELBatchContext.h"
#include "VELDocumentServices.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

using outputside::HasLine;
using outputside::HasLineStarting;
using outputside::Message;
using outputside::ProviderHolder;
using outputside::ReportOf;
using outputside::SetTag;
using outputside::StampOf;
using outputside::TakeMessages;
using outputside::TraceCapture;
using velos::testing::Op;
// The step of the OS layer that gives a replaced file its back-up name: a link on POSIX, a move on Windows.
#if defined(_WIN32)
constexpr Op kBackUpName = Op::Rename;
#else
constexpr Op kBackUpName = Op::Link;
#endif

constexpr int kUntouched = -999;
const char* const kEarlierReport = "earlier text|";
const char* const kNewContent = "content of the document";
const char* const kOldContent = "content of the file already there";

enum class Trace { Off, On };

// What one call of SaveDocument gave.
struct Outcome {
  HRESULT result = S_OK;
  int rc = kUntouched;
  std::vector<Message> messages;
  std::vector<std::string> trace;
};

class SaveDocumentTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    velos::testing::ClearFaults();
    TakeMessages();
    WriteFile("in/PUMP.model", kNewContent);
    std::filesystem::create_directories(Native("out"));
    _context.SetPLMBatchOutProviderName("File");
    _context.SetWriteMode(2);
    SetTarget(Windows("out"));
    _provider->SetBatchContext(&_context);
  }

  void TearDown() override {
    VELDocumentServices::CloseAll();
    velos::testing::ClearFaults();
    velos::ResetDriveMap();
    TakeMessages();
    VELTempDirTest::TearDown();
  }

  // The batch's own output directory, where documents go when no mapping line applies.
  void SetTarget(const std::string& iDirectory) {
    _context.SetMappingDirectory("\\ PLMBATCH \\", VELUnicodeString(std::string_view(iDirectory)));
  }

  // Opens and locks the document of a file of the folder, and lists it among the batch's documents.
  VELDocument* Open(const std::string& iRelative) {
    _context.AddDoc(VELUnicodeString(std::string_view(Windows(iRelative))));
    return outputside::OpenLockedDocument(Windows(iRelative));
  }

  // Saves with a report that already holds text; checks that the messages were only appended to it. The
  // trace is on only for the tests that read its lines: real runs have it off.
  Outcome Save(VELBaseUnknown* iDocument, int iModified, Trace iTrace = Trace::Off) {
    Outcome outcome;
    VELUnicodeString report(kEarlierReport);
    if (iTrace == Trace::On) {
      TraceCapture trace;
      outcome.result = _provider->SaveDocument(iDocument, iModified, outcome.rc, &report);
      outcome.trace = trace.Take();
    } else {
      outcome.result = _provider->SaveDocument(iDocument, iModified, outcome.rc, &report);
    }
    outcome.messages = TakeMessages();
    EXPECT_EQ(report.ToUtf8(), kEarlierReport + ReportOf(outcome.messages));
    return outcome;
  }

  // The names of the entries of a folder of the test, sorted.
  std::set<std::string> Listing(const std::string& iRelative) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Native(iRelative))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The back-up names in out/ of a file, with the first back-up time stamp they may carry.
  std::vector<std::string> BackUpsOf(const std::string& iName) {
    std::vector<std::string> found;
    for (const std::string& name : Listing("out")) {
      if (name.rfind(iName + ".DLC.", 0) == 0) found.push_back(name);
    }
    return found;
  }

  void ReadOnly(const std::string& iRelative) { ASSERT_EQ(::chmod(Native(iRelative).c_str(), 0444), 0); }

  VELBatchContext _context;
  ProviderHolder _provider;
};

// ---- Every exit ---------------------------------------------------------------------------------------

enum class Document { Opened, Null, NullId };
enum class Target { Out, Own, Empty, Unc };
enum class Existing { None, Writable, ReadOnly };
enum class Parameter { P, O, Empty };

struct ExitCase {
  const char* label;
  Document document;
  int modified;
  std::vector<std::pair<const char*, const char*>> tags;
  const char* outProvider = "File";
  int writeMode = 2;
  Target target = Target::Out;
  Existing existing = Existing::None;
  bool copyFails = false;
  // Expected
  HRESULT result;
  int rc;
  std::vector<std::pair<int, Parameter>> messages;
  int locksAfter;  // of an opened document (it holds one lock when the call begins)
  const char* lastTrace;
  bool written;  // out\PUMP.model holds the document's content afterwards
};

const char* const kKO = "ERROR File:SaveDocument-Ecriture KO";
const char* const kOK = "LEAVE File:SaveDocument-Ecriture OK du doc";
const char* const kRoleRefused = nullptr;  // the line depends on the name; see the test

const ExitCase kExits[] = {
    {"role refused, other name",
     Document::Opened,
     1,
     {},
     "Other",
     2,
     Target::Out,
     Existing::None,
     false,
     E_FAIL,
     kUntouched,
     {},
     1,
     kRoleRefused,
     false},
    {"role refused, File in other case",
     Document::Opened,
     1,
     {},
     "file",
     2,
     Target::Out,
     Existing::None,
     false,
     E_FAIL,
     kUntouched,
     {},
     1,
     kRoleRefused,
     false},
    {"write not requested",
     Document::Opened,
     1,
     {},
     "File",
     0,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     kUntouched,
     {},
     1,
     "LOG File:SaveDocument-Write not requested",
     false},
    {"non-modified, first gate",
     Document::Opened,
     0,
     {},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     0,
     {{-103, Parameter::P}},
     1,
     "LEAVE File:SaveDocument-Non modified document",
     false},
    // The value must be "Yes" exactly: another case or a padded "No" is not.
    {"non-modified, lower-case yes, first gate",
     Document::Opened,
     0,
     {{"File_Save_nonmodified_Doc", "yes"}},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     0,
     {{-103, Parameter::P}},
     1,
     "LEAVE File:SaveDocument-Non modified document",
     false},
    {"non-modified, padded No, first gate",
     Document::Opened,
     0,
     {{"File_Save_nonmodified_Doc", "No "}},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     0,
     {{-103, Parameter::P}},
     1,
     "LEAVE File:SaveDocument-Non modified document",
     false},
    {"non-modified null document, first gate",
     Document::Null,
     0,
     {},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     0,
     {{-103, Parameter::Empty}},
     1,
     "LEAVE File:SaveDocument-Non modified document",
     false},
    {"null document",
     Document::Null,
     1,
     {},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     E_FAIL,
     0,
     {},
     1,
     kKO,
     false},
    {"null id",
     Document::NullId,
     1,
     {},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     E_FAIL,
     0,
     {},
     1,
     kKO,
     false},
    {"non-modified, second gate",
     Document::Opened,
     0,
     {{"File_Save_nonmodified_Doc", "Yes"}},
     "File",
     2,
     Target::Own,
     Existing::None,
     false,
     S_OK,
     0,
     {{-103, Parameter::P}},
     1,
     "LEAVE File:SaveDocument-Document not saved due to configuration",
     false},
    {"output path not made, empty directory",
     Document::Opened,
     1,
     {},
     "File",
     2,
     Target::Empty,
     Existing::None,
     false,
     E_FAIL,
     0,
     {},
     1,
     "ERROR File:SaveDocument-NewPath Null - Write aborted",
     false},
    {"output path not made, UNC directory",
     Document::Opened,
     1,
     {},
     "File",
     2,
     Target::Unc,
     Existing::None,
     false,
     E_FAIL,
     0,
     {},
     1,
     "ERROR File:SaveDocument-NewPath Null - Write aborted",
     false},
    {"present and not writable, replacing on",
     Document::Opened,
     1,
     {{"File_replace", "Yes"}},
     "File",
     2,
     Target::Out,
     Existing::ReadOnly,
     false,
     E_FAIL,
     74,
     {{74, Parameter::O}},
     0,
     kKO,
     false},
    // "ifExist" renames only over a writable file of the current name: a read-only one keeps the name, and
    // stops the write there.
    {"present and not writable, replacing on, ifExist",
     Document::Opened,
     1,
     {{"File_replace", "Yes"},
      {"Rename_scope", "ifExist"},
      {"Append_string_status", "Yes"},
      {"Append_string", "_V2"}},
     "File",
     2,
     Target::Out,
     Existing::ReadOnly,
     false,
     E_FAIL,
     74,
     {{74, Parameter::O}},
     0,
     kKO,
     false},
    {"present, replacing off",
     Document::Opened,
     1,
     {},
     "File",
     2,
     Target::Out,
     Existing::Writable,
     false,
     E_FAIL,
     81,
     {{81, Parameter::O}},
     0,
     kKO,
     false},
    {"present and not writable, replacing off",
     Document::Opened,
     1,
     {},
     "File",
     2,
     Target::Out,
     Existing::ReadOnly,
     false,
     E_FAIL,
     81,
     {{81, Parameter::O}},
     0,
     kKO,
     false},
    {"copy failed",
     Document::Opened,
     1,
     {},
     "File",
     2,
     Target::Out,
     Existing::None,
     true,
     E_FAIL,
     79,
     {{79, Parameter::O}},
     0,
     kKO,
     false},
    {"copy failed over a present file",
     Document::Opened,
     1,
     {{"File_replace", "Yes"}},
     "File",
     2,
     Target::Out,
     Existing::Writable,
     true,
     E_FAIL,
     79,
     {{-81, Parameter::O}, {79, Parameter::O}},
     0,
     kKO,
     false},
    {"copy done",
     Document::Opened,
     1,
     {},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     0,
     {{-104, Parameter::O}},
     0,
     kOK,
     true},
    {"copy done, no output provider named",
     Document::Opened,
     1,
     {},
     "",
     2,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     0,
     {{-104, Parameter::O}},
     0,
     kOK,
     true},
    {"copy done over a present file",
     Document::Opened,
     1,
     {{"File_replace", "Yes"}},
     "File",
     2,
     Target::Out,
     Existing::Writable,
     false,
     S_OK,
     0,
     {{-81, Parameter::O}, {-104, Parameter::O}},
     0,
     kOK,
     true},
    {"non-modified written when asked",
     Document::Opened,
     0,
     {{"File_Save_nonmodified_Doc", "Yes"}},
     "File",
     2,
     Target::Out,
     Existing::None,
     false,
     S_OK,
     0,
     {{-104, Parameter::O}},
     0,
     kOK,
     true},
};

void PrintTo(const ExitCase& iCase, std::ostream* oStream) {
  *oStream << iCase.label;
}

class SaveDocumentExits : public SaveDocumentTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(SaveDocumentExits, EndAsTheirRowSays) {
  const ExitCase& exit = GetParam();
  for (const auto& [tag, value] : exit.tags) SetTag(*_provider, tag, value);
  _context.SetPLMBatchOutProviderName(exit.outProvider);
  _context.SetWriteMode(exit.writeMode);
  switch (exit.target) {
    case Target::Out:
      break;
    case Target::Own:
      SetTarget(Windows("in"));
      break;
    case Target::Empty:
      SetTarget("");
      break;
    case Target::Unc:
      SetTarget("\\\\server\\share");
      break;
  }
  if (exit.existing != Existing::None) {
    WriteFile("out/PUMP.model", kOldContent);
    if (exit.existing == Existing::ReadOnly) ReadOnly("out/PUMP.model");
  }

  VELDocument* opened = Open("in/PUMP.model");
  ASSERT_NE(opened, nullptr);
  VELBaseUnknown_var withoutId = VELBaseUnknown_var::Adopt(new VELDocument(nullptr));
  VELBaseUnknown* document = nullptr;
  if (exit.document == Document::Opened) document = opened;
  if (exit.document == Document::NullId) document = withoutId;

  if (exit.copyFails) velos::testing::FailNth(Op::Open, 2, EIO);  // the temporary file of the copy
  const Outcome outcome = Save(document, exit.modified, Trace::On);

  EXPECT_EQ(outcome.result, exit.result);
  EXPECT_EQ(outcome.rc, exit.rc);
  std::vector<Message> expected;
  for (const auto& [number, parameter] : exit.messages) {
    const std::string text = parameter == Parameter::P   ? Windows("in/PUMP.model")
                             : parameter == Parameter::O ? Windows("out/PUMP.model")
                                                         : std::string();
    expected.emplace_back(number, text);
  }
  EXPECT_EQ(outcome.messages, expected);
  EXPECT_EQ(opened->GetLockCount(), exit.locksAfter);

  ASSERT_FALSE(outcome.trace.empty());
  if (exit.lastTrace != nullptr) {
    EXPECT_EQ(outcome.trace.back(), exit.lastTrace);
  } else {
    EXPECT_EQ(outcome.trace.back(), std::string("WARNING Output Provider is <") + exit.outProvider + "> ");
  }

  if (exit.written) {
    EXPECT_EQ(ReadFile("out/PUMP.model"), kNewContent);
  } else if (exit.existing != Existing::None) {
    EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
  } else {
    EXPECT_FALSE(Exists("out/PUMP.model"));
  }
  // No temporary file of a failed copy stays behind.
  for (const std::string& name : Listing("out")) EXPECT_EQ(name, "PUMP.model");
  EXPECT_EQ(ReadFile("in/PUMP.model"), kNewContent);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveDocumentExits, ::testing::ValuesIn(kExits),
                         [](const ::testing::TestParamInfo<ExitCase>& iInfo) {
                           return outputside::TestNameOf(iInfo.param.label);
                         });

TEST_F(SaveDocumentTest, TracesTheRoadOfAWrittenDocument) {
  VELDocument* document = Open("in/PUMP.model");
  const Outcome outcome = Save(document, 1, Trace::On);
  ASSERT_EQ(outcome.result, S_OK);
  const std::vector<std::string> expectedInOrder = {
      "ENTER File:SaveDocument-write a File document",
      "LOG File:SaveDocument-Receiving Directory is <" + Windows("out") + ">",
      "LOG File:SaveDocument-Replace=0",
      "LOG File:SaveDocument-Write OK <" + Windows("out/PUMP.model") + ">",
      kOK,
  };
  auto next = outcome.trace.begin();
  for (const std::string& line : expectedInOrder) {
    next = std::find(next, outcome.trace.end(), line);
    EXPECT_NE(next, outcome.trace.end()) << "missing, or out of order: " << line;
  }
}

TEST_F(SaveDocumentTest, ANullReportChangesNoDecision) {
  VELDocument* document = Open("in/PUMP.model");
  int rc = kUntouched;
  EXPECT_EQ(_provider->SaveDocument(document, 1, rc, nullptr), S_OK);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadFile("out/PUMP.model"), kNewContent);

  VELLockDocument(document);
  EXPECT_EQ(_provider->SaveDocument(document, 1, rc, nullptr), E_FAIL);
  EXPECT_EQ(rc, 81);
  EXPECT_EQ(document->GetLockCount(), 0);
}

TEST_F(SaveDocumentTest, WithoutABatchContextIsAFatalError) {
  ProviderHolder unbound;
  int rc = 0;
  EXPECT_DEATH(unbound->SaveDocument(nullptr, 1, rc, nullptr), "_batchCtxt != NULL");
}

// ---- Non-modified documents ---------------------------------------------------------------------------

TEST_F(SaveDocumentTest, NonModifiedDocumentKeepsItsNameUnlessItsRenamingIsAsked) {
  SetTag(*_provider, "File_Save_nonmodified_Doc", "Yes");
  SetTag(*_provider, "Rename_scope", "Yes");
  SetTag(*_provider, "Append_string_status", "Yes");
  SetTag(*_provider, "Append_string", "_V2");
  VELDocument* document = Open("in/PUMP.model");

  EXPECT_EQ(Save(document, 0).result, S_OK);
  EXPECT_EQ(Listing("out"), (std::set<std::string>{"PUMP.model"}));

  SetTag(*_provider, "File_Rename_nonmodified_Doc", "Yes");
  EXPECT_EQ(Save(document, 0).result, S_OK);
  EXPECT_EQ(Listing("out"), (std::set<std::string>{"PUMP.model", "PUMP_V2.model"}));
}

TEST_F(SaveDocumentTest, SecondGateComparesTheDirectoryExactly) {
  SetTag(*_provider, "File_Save_nonmodified_Doc", "Yes");
  SetTag(*_provider, "File_replace", "Yes");
  VELDocument* document = Open("in/PUMP.model");

  // A trailing backslash passes the gate: the document is written onto itself and stays intact.
  SetTarget(Windows("in") + "\\");
  Outcome outcome = Save(document, 0);
  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.messages,
            (std::vector<Message>{{-81, Windows("in/PUMP.model")}, {-104, Windows("in/PUMP.model")}}));
  EXPECT_EQ(ReadFile("in/PUMP.model"), kNewContent);

  // Another letter case passes it too. On Linux it is another folder; on Windows the same one, and the
  // document is written onto itself there.
  std::filesystem::create_directories(Native("IN"));
  SetTarget(Windows("IN"));
#if defined(_WIN32)
  EXPECT_EQ(Save(document, 0).messages,
            (std::vector<Message>{{-81, Windows("IN/PUMP.model")}, {-104, Windows("IN/PUMP.model")}}));
  EXPECT_EQ(ReadFile("in/PUMP.model"), kNewContent);
#else
  EXPECT_EQ(Save(document, 0).messages, (std::vector<Message>{{-104, Windows("IN/PUMP.model")}}));
#endif

  // So does asking for the renaming, and so does "KeepAtSameLocation".
  SetTarget(Windows("in"));
  SetTag(*_provider, "KeepAtSameLocation", "Yes");
  EXPECT_EQ(Save(document, 0).messages,
            (std::vector<Message>{{-81, Windows("in/PUMP.model")}, {-104, Windows("in/PUMP.model")}}));
  SetTag(*_provider, "KeepAtSameLocation", "No");
  SetTag(*_provider, "File_Rename_nonmodified_Doc", "Yes");
  SetTag(*_provider, "Rename_scope", "Yes");
  SetTag(*_provider, "Append_string_status", "Yes");
  SetTag(*_provider, "Append_string", "_V2");
  EXPECT_EQ(Save(document, 0).messages, (std::vector<Message>{{-104, Windows("in/PUMP_V2.model")}}));
  EXPECT_EQ(ReadFile("in/PUMP_V2.model"), kNewContent);
}

// ---- Names ------------------------------------------------------------------------------------------

TEST_F(SaveDocumentTest, IfExistRenamesOnlyWhenAFileOfTheNameIsThere) {
  SetTag(*_provider, "Rename_scope", "ifExist");
  SetTag(*_provider, "Append_string_status", "Yes");
  SetTag(*_provider, "Append_string", "_V2");
  VELDocument* document = Open("in/PUMP.model");

  EXPECT_EQ(Save(document, 1).messages, (std::vector<Message>{{-104, Windows("out/PUMP.model")}}));

  WriteFile("out/PUMP.model", kOldContent);
  VELLockDocument(document);
  EXPECT_EQ(Save(document, 1).messages, (std::vector<Message>{{-104, Windows("out/PUMP_V2.model")}}));
  EXPECT_EQ(ReadFile("out/PUMP_V2.model"), kNewContent);
  EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
}

TEST_F(SaveDocumentTest, DocumentsNamedAlikeGetUniqueNamesInAFlatTarget) {
  WriteFile("in/a/PUMP.model", "a");
  WriteFile("in/b/PUMP.model", "b");
  VELDocument* first = Open("in/a/PUMP.model");
  VELDocument* second = Open("in/b/PUMP.model");
  EXPECT_EQ(Save(first, 1).result, S_OK);
  EXPECT_EQ(Save(second, 1).result, S_OK);

  // Neither overwrites the other; each copy is made from the document's own file.
  const std::set<std::string> names = Listing("out");
  ASSERT_EQ(names.size(), 2u);
  std::multiset<std::string> contents;
  for (const std::string& name : names) {
    EXPECT_TRUE(std::regex_match(name, std::regex("PUMP_[0-9]+\\.model"))) << name;
    contents.insert(ReadFile("out/" + name));
  }
  EXPECT_EQ(contents, (std::multiset<std::string>{"a", "b"}));
}

TEST_F(SaveDocumentTest, FallingBackToTheCurrentNameDropsTheUniqueName) {
  SetTag(*_provider, "Rename_scope", "ifExist");
  WriteFile("in/a/PUMP.model", "a");
  WriteFile("in/b/PUMP.model", "b");
  VELDocument* first = Open("in/a/PUMP.model");
  VELDocument* second = Open("in/b/PUMP.model");

  // No PUMP.model in the target yet: the first is written under its own name, not the unique one.
  EXPECT_EQ(Save(first, 1).messages, (std::vector<Message>{{-104, Windows("out/PUMP.model")}}));
  // Now one is there: the second keeps the unique name.
  const Outcome outcome = Save(second, 1);
  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_EQ(outcome.messages[0].first, -104);
  EXPECT_TRUE(std::regex_match(outcome.messages[0].second, std::regex(".*\\\\PUMP_[0-9]+\\.model")));
  EXPECT_EQ(ReadFile("out/PUMP.model"), "a");
}

TEST_F(SaveDocumentTest, KeepFileTreeKeepsTheNameAndCreatesTheMappedTarget) {
  SetTag(*_provider, "KeepFileTree", "Yes");
  VELListValVELUnicodeString mapping;
  mapping.Append(_provider->BuildMappingDirInfo(Windows("in/a").c_str(), Windows("out/A/B").c_str(), "x"));
  _provider->SetOutputMappingDir(mapping);
  WriteFile("in/a/PUMP.model", "a");
  WriteFile("in/b/PUMP.model", "b");
  Open("in/b/PUMP.model");
  VELDocument* document = Open("in/a/PUMP.model");

  EXPECT_EQ(Save(document, 1).messages, (std::vector<Message>{{-104, Windows("out/A/B/PUMP.model")}}));
  EXPECT_EQ(ReadFile("out/A/B/PUMP.model"), "a");
}

// A receiving tree renamed away and made again between two documents of a run (the run's folder handles
// kept): the next documents' folders are made in the tree now at the path, the one just written into too, and
// nothing more goes to the old one.
TEST_F(SaveDocumentTest, ATreeReplacedBetweenTwoDocumentsGetsTheNextOnesFolders) {
  SetTag(*_provider, "KeepFileTree", "Yes");
  VELListValVELUnicodeString mapping;
  for (const char* folder : {"f1", "f2"}) {
    mapping.Append(_provider->BuildMappingDirInfo(Windows(std::string("in/") + folder).c_str(),
                                                  Windows(std::string("out/rel/") + folder).c_str(), "x"));
  }
  _provider->SetOutputMappingDir(mapping);
  WriteFile("in/f1/PUMP.model", "pump");
  WriteFile("in/f1/VALVE.model", "valve");
  WriteFile("in/f2/GEAR.model", "gear");
  VELDocument* pump = Open("in/f1/PUMP.model");
  VELDocument* valve = Open("in/f1/VALVE.model");
  VELDocument* gear = Open("in/f2/GEAR.model");
  std::filesystem::create_directories(Native("out/rel"));

  velos::FolderHandles handles;
  EXPECT_EQ(Save(pump, 1).messages, (std::vector<Message>{{-104, Windows("out/rel/f1/PUMP.model")}}));
  std::filesystem::rename(Native("out/rel"), Native("out/rel.old"));
  std::filesystem::create_directory(Native("out/rel"));
  for (const auto& [document, path] :
       {std::pair{valve, "out/rel/f1/VALVE.model"}, {gear, "out/rel/f2/GEAR.model"}}) {
    const Outcome outcome = Save(document, 1);
    EXPECT_EQ(outcome.result, S_OK) << path;
    EXPECT_EQ(outcome.messages, (std::vector<Message>{{-104, Windows(path)}}));
  }
  EXPECT_EQ(ReadFile("out/rel/f1/VALVE.model"), "valve");
  EXPECT_EQ(ReadFile("out/rel/f2/GEAR.model"), "gear");
  EXPECT_EQ(Listing("out/rel.old"), (std::set<std::string>{"f1"}));
  EXPECT_EQ(Listing("out/rel.old/f1"), (std::set<std::string>{"PUMP.model"}));
}

TEST_F(SaveDocumentTest, AColumnFarPastTheNameEndsAsAFailedCopy) {
  SetTag(*_provider, "File_replace", "Yes");
  SetTag(*_provider, "Rename_scope", "Yes");
  SetTag(*_provider, "Insert_Mode", "Insert");
  SetTag(*_provider, "Insert_string", "X");
  SetTag(*_provider, "Insert_fromcolumn", "2147483647");
  VELDocument* document = Open("in/PUMP.model");

  const Outcome outcome = Save(document, 1);
  EXPECT_EQ(outcome.result, E_INVALIDARG);  // the copy's code: the name is no file name
  EXPECT_EQ(outcome.rc, 79);
  // A name too long to exist has no file there, so the only message is the failed copy's.
  ASSERT_EQ(outcome.messages.size(), 1u);
  EXPECT_EQ(outcome.messages[0].first, 79);
  EXPECT_GT(outcome.messages[0].second.size(), 32767u);
  EXPECT_TRUE(Listing("out").empty());
}

// ---- Back-up -----------------------------------------------------------------------------------------

class SaveDocumentBackUp : public SaveDocumentTest {
 protected:
  void SetUp() override {
    SaveDocumentTest::SetUp();
    SetTag(*_provider, "File_replace", "Yes");
    SetTag(*_provider, "SaveBackUpData", "Yes");
    WriteFile("out/PUMP.model", kOldContent);
  }
  void RenameWithAppend() {
    SetTag(*_provider, "Rename_scope", "Yes");
    SetTag(*_provider, "Append_string_status", "Yes");
    SetTag(*_provider, "Append_string", "_V2");
  }
};

TEST_F(SaveDocumentBackUp, KeepsTheOldFileUnderATimeStampedName) {
  VELDocument* document = Open("in/PUMP.model");
  const std::int64_t before = velos::Now();
  const Outcome outcome = Save(document, 1, Trace::On);
  const std::int64_t after = velos::Now();

  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.messages,
            (std::vector<Message>{{-81, Windows("out/PUMP.model")}, {-104, Windows("out/PUMP.model")}}));
  EXPECT_EQ(ReadFile("out/PUMP.model"), kNewContent);
  const std::vector<std::string> backUps = BackUpsOf("PUMP.model");
  ASSERT_EQ(backUps.size(), 1u);
  std::set<std::string> allowed;
  for (std::int64_t t = before; t <= after; ++t) allowed.insert("PUMP.model.DLC." + StampOf(t));
  EXPECT_EQ(allowed.count(backUps[0]), 1u) << backUps[0];
  EXPECT_TRUE(
      std::regex_match(backUps[0], std::regex(R"(PUMP\.model\.DLC\.\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d)")));
  EXPECT_EQ(ReadFile("out/" + backUps[0]), kOldContent);
  EXPECT_TRUE(HasLine(outcome.trace, "LOG File:SaveDocument-Save BackUp data in <" + backUps[0] + ">"));
}

// Back-ups already made within this second (and the next few), plain, and numbered 1 or not: the new
// back-up takes the first free number, whether it is the replaced file taking its back-up name or a copy of
// the file of the current name, which stays (the document renamed).
TEST_F(SaveDocumentBackUp, NeverOverwritesAnEarlierBackUp) {
  VELDocument* document = Open("in/PUMP.model");
  for (const bool renamed : {false, true}) {
    for (const bool oneTaken : {false, true}) {
      const std::string what = std::string(renamed ? "backed up by a copy" : "backed up as it is replaced") +
                               (oneTaken ? ", .1 taken" : "");
      const std::string number = oneTaken ? ".2" : ".1";
      VELLockDocument(document);
      std::filesystem::remove_all(Native("out"));
      WriteFile("out/PUMP.model", kOldContent);
      const std::int64_t now = velos::Now();
      for (std::int64_t t = now; t <= now + 5; ++t) {
        WriteFile("out/PUMP.model.DLC." + StampOf(t), "earlier " + std::to_string(t));
        if (oneTaken) WriteFile("out/PUMP.model.DLC." + StampOf(t) + ".1", "earlier .1 " + std::to_string(t));
      }
      if (renamed) RenameWithAppend();
      ASSERT_EQ(Save(document, 1).result, S_OK) << what;

      std::vector<std::string> numbered;
      for (std::int64_t t = now; t <= now + 5; ++t) {
        EXPECT_EQ(ReadFile("out/PUMP.model.DLC." + StampOf(t)), "earlier " + std::to_string(t)) << what;
        if (oneTaken) {
          EXPECT_EQ(ReadFile("out/PUMP.model.DLC." + StampOf(t) + ".1"), "earlier .1 " + std::to_string(t))
              << what;
        }
        if (Exists("out/PUMP.model.DLC." + StampOf(t) + number)) numbered.push_back(StampOf(t));
      }
      ASSERT_EQ(numbered.size(), 1u) << what;
      EXPECT_EQ(ReadFile("out/PUMP.model.DLC." + numbered[0] + number), kOldContent) << what;
      EXPECT_EQ(BackUpsOf("PUMP.model").size(), oneTaken ? 13u : 7u) << what;
      EXPECT_EQ(ReadFile(renamed ? "out/PUMP_V2.model" : "out/PUMP.model"), kNewContent) << what;
      if (renamed) {
        EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent) << what;
      }
    }
  }
}

TEST_F(SaveDocumentBackUp, IsMadeOnlyWithBothTagsAndAFileOfTheCurrentName) {
  VELDocument* document = Open("in/PUMP.model");
  SetTag(*_provider, "SaveBackUpData", "yes");
  EXPECT_EQ(Save(document, 1).result, S_OK);
  EXPECT_TRUE(BackUpsOf("PUMP.model").empty());

  SetTag(*_provider, "SaveBackUpData", "Yes");
  SetTag(*_provider, "File_replace", "No");
  VELLockDocument(document);
  EXPECT_EQ(Save(document, 1).rc, 81);
  EXPECT_TRUE(BackUpsOf("PUMP.model").empty());

  std::filesystem::remove(Native("out/PUMP.model"));
  SetTag(*_provider, "File_replace", "Yes");
  VELLockDocument(document);
  EXPECT_EQ(Save(document, 1).result, S_OK);
  EXPECT_TRUE(BackUpsOf("PUMP.model").empty());
}

TEST_F(SaveDocumentBackUp, IsMadeOfTheCurrentNameWhenTheDocumentGoesElsewhere) {
  RenameWithAppend();
  VELDocument* document = Open("in/PUMP.model");
  EXPECT_EQ(Save(document, 1).messages, (std::vector<Message>{{-104, Windows("out/PUMP_V2.model")}}));
  EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
  ASSERT_EQ(BackUpsOf("PUMP.model").size(), 1u);
  EXPECT_EQ(ReadFile("out/" + BackUpsOf("PUMP.model")[0]), kOldContent);
}

// In a flat target two documents bear one name: each is written under a unique name, so the file of the
// name they bear stays, and each save backs it up by a copy, the second one too, whose unique name (the
// next number of the module's counter) is an earlier file that it replaces and keeps under its own back-up.
TEST_F(SaveDocumentBackUp, IsMadeOfTheCurrentNameWhenAFlatTargetGivesTheDocumentAUniqueName) {
  WriteFile("in/a/PUMP.model", "a");
  WriteFile("in/b/PUMP.model", "b");
  VELDocument* first = Open("in/a/PUMP.model");
  VELDocument* second = Open("in/b/PUMP.model");
  ASSERT_EQ(Save(first, 1).result, S_OK);
  int number = 0;
  for (const std::string& name : Listing("out")) {
    std::smatch unique;
    if (std::regex_match(name, unique, std::regex(R"(PUMP_(\d+)\.model)"))) number = std::stoi(unique[1]);
  }
  ASSERT_GT(number, 0) << "the first document was not given a unique name";
  const std::string secondName = "PUMP_" + std::to_string(number + 1) + ".model";
  WriteFile("out/" + secondName, "earlier " + secondName);
  const Outcome outcome = Save(second, 1);
  ASSERT_EQ(outcome.messages, (std::vector<Message>{{-81, Windows("out/" + secondName)},
                                                    {-104, Windows("out/" + secondName)}}));

  EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
  const std::vector<std::string> current = BackUpsOf("PUMP.model");
  ASSERT_EQ(current.size(), 2u) << "one copy of the file of the current name for each document";
  for (const std::string& name : current) EXPECT_EQ(ReadFile("out/" + name), kOldContent) << name;
  EXPECT_EQ(ReadFile("out/PUMP_" + std::to_string(number) + ".model"), "a");
  EXPECT_EQ(ReadFile("out/" + secondName), "b");
  const std::vector<std::string> replaced = BackUpsOf(secondName);
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(ReadFile("out/" + replaced[0]), "earlier " + secondName);
}

TEST_F(SaveDocumentBackUp, IsMadeEvenWhenTheWriteStopsAtAReadOnlyFile) {
  ReadOnly("out/PUMP.model");
  VELDocument* document = Open("in/PUMP.model");
  const Outcome outcome = Save(document, 1);
  EXPECT_EQ(outcome.rc, 74);
  EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
  ASSERT_EQ(BackUpsOf("PUMP.model").size(), 1u);
  EXPECT_EQ(ReadFile("out/" + BackUpsOf("PUMP.model")[0]), kOldContent);
}

TEST_F(SaveDocumentBackUp, AFailedBackUpKeepsTheFileItWasToPreserve) {
  VELDocument* document = Open("in/PUMP.model");
  velos::testing::FailNth(kBackUpName, 1, EIO);  // the back-up name of the replaced file
  const Outcome outcome = Save(document, 1, Trace::On);

  EXPECT_EQ(outcome.result, E_FAIL);
  EXPECT_EQ(outcome.rc, 79);
  EXPECT_EQ(outcome.messages,
            (std::vector<Message>{{-81, Windows("out/PUMP.model")}, {79, Windows("out/PUMP.model")}}));
  EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
  EXPECT_EQ(Listing("out"), (std::set<std::string>{"PUMP.model"}));
  EXPECT_TRUE(
      HasLineStarting(outcome.trace, "WARNING File:SaveDocument-Write <" + Windows("out/PUMP.model")));
  EXPECT_EQ(outcome.trace.back(), kKO);
  EXPECT_EQ(document->GetLockCount(), 0);
}

TEST_F(SaveDocumentBackUp, AFailedBackUpDoesNotStopAWriteUnderAnotherName) {
  RenameWithAppend();
  VELDocument* document = Open("in/PUMP.model");
  velos::testing::FailNth(Op::Open, 2, EIO);  // the back-up copy only: its temporary file
  const Outcome outcome = Save(document, 1);

  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.messages, (std::vector<Message>{{-104, Windows("out/PUMP_V2.model")}}));
  EXPECT_EQ(Listing("out"), (std::set<std::string>{"PUMP.model", "PUMP_V2.model"}));
  EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
}

TEST_F(SaveDocumentBackUp, ARenamedTargetThatIsReplacedIsKeptUnderItsOwnBackUpName) {
  RenameWithAppend();
  WriteFile("out/PUMP_V2.model", "the earlier V2 release");
  VELDocument* document = Open("in/PUMP.model");
  const Outcome outcome = Save(document, 1, Trace::On);

  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.messages, (std::vector<Message>{{-81, Windows("out/PUMP_V2.model")},
                                                    {-104, Windows("out/PUMP_V2.model")}}));
  EXPECT_EQ(ReadFile("out/PUMP_V2.model"), kNewContent);
  const std::vector<std::string> replaced = BackUpsOf("PUMP_V2.model");
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(ReadFile("out/" + replaced[0]), "the earlier V2 release");
  EXPECT_TRUE(HasLine(outcome.trace, "LOG File:SaveDocument-Save BackUp data in <" + replaced[0] + ">"));
  // The file of the current name stays, and is backed up as before.
  EXPECT_EQ(ReadFile("out/PUMP.model"), kOldContent);
  ASSERT_EQ(BackUpsOf("PUMP.model").size(), 1u);
  EXPECT_EQ(ReadFile("out/" + BackUpsOf("PUMP.model")[0]), kOldContent);
}

TEST_F(SaveDocumentBackUp, ARenamedTargetIsNotReplacedWhenItsBackUpFails) {
  RenameWithAppend();
  WriteFile("out/PUMP_V2.model", "the earlier V2 release");
  VELDocument* document = Open("in/PUMP.model");
  velos::testing::FailNth(kBackUpName, 2,
                          EIO);  // after the back-up of the current name: that of the replaced file
  const Outcome outcome = Save(document, 1);

  EXPECT_EQ(outcome.result, E_FAIL);
  EXPECT_EQ(outcome.rc, 79);
  EXPECT_EQ(outcome.messages,
            (std::vector<Message>{{-81, Windows("out/PUMP_V2.model")}, {79, Windows("out/PUMP_V2.model")}}));
  EXPECT_EQ(ReadFile("out/PUMP_V2.model"), "the earlier V2 release");
  EXPECT_TRUE(BackUpsOf("PUMP_V2.model").empty());
}

// ---- What appears at the output path after the checks ------------------------------------------------

// Something takes the output name between the checks and the placement, as another run would: it is never
// replaced silently. With replacing off the document ends at 81 and the newcomer stays; with replacing on the
// newcomer is replaced like any present file and, with back-ups, kept under its back-up name.
TEST_F(SaveDocumentTest, ANameTakenAfterTheChecksIsTreatedAsAPresentFile) {
  const struct {
    const char* what;
    const char* replace;
    const char* backUps;
    std::vector<int> messages;
    const char* content;  // of out/PUMP.model afterwards
    bool newcomerBackedUp;
  } cases[] = {
      {"replacing off", "No", "No", {81}, "newcomer", false},
      {"replacing on", "Yes", "No", {-81, -104}, kNewContent, false},
      {"replacing on, back-ups", "Yes", "Yes", {-81, -104}, kNewContent, true},
  };
  VELDocument* document = Open("in/PUMP.model");
  for (const auto& c : cases) {
    VELLockDocument(document);
    std::filesystem::remove_all(Native("out"));
    std::filesystem::create_directories(Native("out"));
    SetTag(*_provider, "File_replace", c.replace);
    SetTag(*_provider, "SaveBackUpData", c.backUps);
    velos::testing::AtNext(velos::testing::Moment::BeforePlacement,
                           [this] { WriteFile("out/PUMP.model", "newcomer"); });
    const Outcome outcome = Save(document, 1);
    std::vector<int> numbers;
    for (const Message& m : outcome.messages) numbers.push_back(m.first);
    EXPECT_EQ(numbers, c.messages) << c.what;
    EXPECT_EQ(ReadFile("out/PUMP.model"), c.content) << c.what;
    const std::vector<std::string> backUps = BackUpsOf("PUMP.model");
    EXPECT_EQ(backUps.size(), c.newcomerBackedUp ? 1u : 0u) << c.what;
    if (c.newcomerBackedUp && !backUps.empty()) {
      EXPECT_EQ(ReadFile("out/" + backUps[0]), "newcomer") << c.what;
    }
    velos::testing::AtNext(velos::testing::Moment::BeforePlacement, {});
  }
}

// Another run's copy that takes the output name after the present file got its back-up name, just before this
// save's copy takes it: the newcomer is kept under a back-up name of its own, and the save's record names
// both back-ups, the newcomer's as the one holding the file replaced. Every back-up on disk is in the record.
TEST_F(SaveDocumentBackUp, ANewcomerKeptAsTheCopyTakesTheNameIsInTheRecord) {
  VELDocument* document = Open("in/PUMP.model");
  velos::testing::AtNext(velos::testing::Moment::AfterBackUpName, [this] {
    WriteFile("out/incoming", "newcomer");
    std::filesystem::rename(Native("out/incoming"), Native("out/PUMP.model"));
  });
  _context.BeginSave(PLMBatchSaveRecord{});
  const Outcome outcome = Save(document, 1);
  velos::testing::AtNext(velos::testing::Moment::AfterBackUpName, {});
  const PLMBatchSaveRecord record = _context.TakeSave();

  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(ReadFile("out/PUMP.model"), kNewContent);
  const std::vector<std::string> backUps = BackUpsOf("PUMP.model");
  ASSERT_EQ(backUps.size(), 2u);
  ASSERT_EQ(record.backUps.size(), 2u);
  for (std::size_t b = 0; b < backUps.size(); ++b) {
    EXPECT_EQ(record.backUps[b].ToUtf8(), Windows("out/" + backUps[b])) << b;
  }
  EXPECT_EQ(ReadFile("out/" + backUps[0]), kOldContent);
  EXPECT_EQ(ReadFile("out/" + backUps[1]), "newcomer");
  EXPECT_EQ(record.keptReplaced, 1);
  EXPECT_EQ(record.status, PLMBatchSaveStatus::Replaced);
}

// A symbolic link at the output name is a present file, whatever it points to: never followed, and never
// replaced with replacing off.
TEST_F(SaveDocumentTest, ALinkAtTheOutputNameIsAPresentFile) {
  std::filesystem::create_directories(Native("elsewhere"));
  WriteFile("elsewhere/file", "outside");
  const struct {
    const char* what;
    const char* pointsTo;
  } links[] = {{"dangling", "missing"}, {"to a folder", "../elsewhere"}, {"to a file", "../elsewhere/file"}};
  VELDocument* document = Open("in/PUMP.model");
  for (const auto& link : links) {
    VELLockDocument(document);
    std::filesystem::remove_all(Native("out"));
    std::filesystem::create_directories(Native("out"));
    std::error_code linked;
    std::filesystem::create_symlink(link.pointsTo, Native("out/PUMP.model"), linked);
    if (linked) GTEST_SKIP() << "no symbolic links here: " << linked.message();
    const Outcome outcome = Save(document, 1);
    EXPECT_EQ(outcome.rc, 81) << link.what;
    EXPECT_EQ(outcome.messages, (std::vector<Message>{{81, Windows("out/PUMP.model")}})) << link.what;
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(Native("out/PUMP.model"))))
        << link.what;
    EXPECT_EQ(std::filesystem::read_symlink(Native("out/PUMP.model")), link.pointsTo) << link.what;
    EXPECT_EQ(ReadFile("elsewhere/file"), "outside") << link.what;
    EXPECT_EQ(Listing("elsewhere"), (std::set<std::string>{"file"})) << link.what;
  }
}

// ---- The trace only watches ----------------------------------------------------------------------------

// Each case run with the trace off and on, from the same files: the same result, code, messages, files and
// contents (back-up time stamps aside).
TEST_F(SaveDocumentTest, TheTraceChangesNothingThatASaveDoes) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> tags;
    std::vector<std::pair<const char*, const char*>> files;  // in out/, before the save
    bool readOnly;                                           // out/PUMP.model
    std::function<void()> fault;
  } cases[] = {
      {"new", {{"File_replace", "No"}}, {}, false, {}},
      {"present, replacing off", {{"File_replace", "No"}}, {{"PUMP.model", "old"}}, false, {}},
      {"present, replaced", {{"File_replace", "Yes"}}, {{"PUMP.model", "old"}}, false, {}},
      {"present, replaced, back-up",
       {{"File_replace", "Yes"}, {"SaveBackUpData", "Yes"}},
       {{"PUMP.model", "old"}},
       false,
       {}},
      {"read-only, back-up",
       {{"File_replace", "Yes"}, {"SaveBackUpData", "Yes"}},
       {{"PUMP.model", "old"}},
       true,
       {}},
      {"renamed, both names present, back-ups",
       {{"File_replace", "Yes"},
        {"SaveBackUpData", "Yes"},
        {"Rename_scope", "Yes"},
        {"Append_string_status", "Yes"},
        {"Append_string", "_V2"}},
       {{"PUMP.model", "old"}, {"PUMP_V2.model", "old V2"}},
       false,
       {}},
      {"ifExist with a read-only current name",
       {{"File_replace", "Yes"},
        {"Rename_scope", "ifExist"},
        {"Append_string_status", "Yes"},
        {"Append_string", "_V2"}},
       {{"PUMP.model", "old"}},
       true,
       {}},
      {"back-up of the replaced file fails",
       {{"File_replace", "Yes"}, {"SaveBackUpData", "Yes"}},
       {{"PUMP.model", "old"}},
       false,
       [] { velos::testing::FailNth(kBackUpName, 1, EIO); }},
      {"back-up copy of the current name fails",
       {{"File_replace", "Yes"},
        {"SaveBackUpData", "Yes"},
        {"Rename_scope", "Yes"},
        {"Append_string_status", "Yes"},
        {"Append_string", "_V2"}},
       {{"PUMP.model", "old"}},
       false,
       [] { velos::testing::FailNth(Op::Open, 2, EIO); }},
  };
  VELDocument* document = Open("in/PUMP.model");
  const std::regex stamp(R"(\.DLC\.\d{4}\.\d\d\.\d\d_\d\d\.\d\d\.\d\d)");
  for (const auto& c : cases) {
    std::map<std::string, std::string> files[2];
    Outcome outcomes[2];
    for (const Trace trace : {Trace::Off, Trace::On}) {
      // A back-up of a read-only file is read-only too, which Windows removes only once that is cleared.
      std::error_code listed;
      for (const auto& entry : std::filesystem::directory_iterator(Native("out"), listed)) {
        std::error_code ignored;
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
      }
      std::filesystem::remove_all(Native("out"));
      std::filesystem::create_directories(Native("out"));
      for (const auto& [name, content] : c.files) WriteFile(std::string("out/") + name, content);
      if (c.readOnly) ReadOnly("out/PUMP.model");
      ProviderHolder provider;
      provider->SetBatchContext(&_context);
      for (const auto& [tag, value] : c.tags) SetTag(*provider, tag, value);
      VELLockDocument(document);
      if (c.fault) c.fault();
      VELUnicodeString report;
      Outcome& outcome = outcomes[trace == Trace::On];
      {
        std::optional<TraceCapture> capture;
        if (trace == Trace::On) capture.emplace();
        outcome.result = provider->SaveDocument(document, 1, outcome.rc, &report);
      }
      velos::testing::ClearFaults();
      outcome.messages = TakeMessages();
      for (const std::string& name : Listing("out")) {
        files[trace == Trace::On][std::regex_replace(name, stamp, ".DLC.<stamp>")] = ReadFile("out/" + name);
      }
      if (c.readOnly) {
        ASSERT_EQ(::chmod(Native("out/PUMP.model").c_str(), 0644), 0);
      }
    }
    EXPECT_EQ(outcomes[1].result, outcomes[0].result) << c.what;
    EXPECT_EQ(outcomes[1].rc, outcomes[0].rc) << c.what;
    EXPECT_EQ(outcomes[1].messages, outcomes[0].messages) << c.what;
    EXPECT_EQ(files[1], files[0]) << c.what;
  }
}

// ---- A document written onto its own file -----------------------------------------------------------

TEST_F(SaveDocumentTest, WritingOntoItsOwnFileLeavesItIntact) {
  SetTag(*_provider, "File_replace", "Yes");
  SetTag(*_provider, "SaveBackUpData", "Yes");
  SetTarget(Windows("in"));
  VELDocument* document = Open("in/PUMP.model");
  const Outcome outcome = Save(document, 1, Trace::On);
  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.rc, 0);
  EXPECT_EQ(outcome.messages,
            (std::vector<Message>{{-81, Windows("in/PUMP.model")}, {-104, Windows("in/PUMP.model")}}));
  EXPECT_EQ(ReadFile("in/PUMP.model"), kNewContent);
  // Nothing was replaced, so nothing was backed up, and the trace names no back-up.
  EXPECT_EQ(Listing("in"), (std::set<std::string>{"PUMP.model"}));
  for (const std::string& line : outcome.trace)
    EXPECT_EQ(line.find("Save BackUp data"), std::string::npos) << line;
}

}  // namespace
