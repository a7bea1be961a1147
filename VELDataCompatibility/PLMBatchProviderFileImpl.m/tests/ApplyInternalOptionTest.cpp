// The save options for documents the host saves itself: each exit with its status, the default target
// directory fetched once and kept, the renaming and its "ifExist" condition, the replace and back-up flags
// that are only ever set, and the back-up copy written beside an existing file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "OutputSideTestSupport.h"
#include "VELBatchContext.h"
#include "VELOS.h"
#include "VELTempDirTest.h"
#include "VELTestSystem.h"

namespace {

using outputside::HasLine;
using outputside::HasLineStarting;
using outputside::ProviderHolder;
using outputside::SetTag;
using outputside::StampOf;
using outputside::TraceCapture;
using velos::testing::Op;

constexpr short kPreset = 7;

// What one call gave.
struct Outcome {
  HRESULT result = S_OK;
  std::string path;
  short replace = kPreset;
  short backUp = kPreset;
  short rc = kPreset;
  std::vector<std::string> trace;
};

class ApplyInternalOptionTest : public VELTempDirTest {
 protected:
  void SetUp() override {
    VELTempDirTest::SetUp();
    velos::testing::ClearFaults();
    std::filesystem::create_directories(Native("out"));
    std::filesystem::create_directories(Native("default"));
    _provider->SetBatchContext(&_context);
  }
  void TearDown() override {
    velos::testing::ClearFaults();
    VELTempDirTest::TearDown();
  }

  void Activate() { SetTag(*_provider, "File_ActivateSaveOptions", "Yes"); }
  // Replacing and back-ups on, and _V2 appended to each name.
  void ActivateWithBackUpsAndRenaming() {
    Activate();
    SetTag(*_provider, "File_replace", "Yes");
    SetTag(*_provider, "SaveBackUpData", "Yes");
    SetTag(*_provider, "Rename_scope", "Yes");
    SetTag(*_provider, "Append_string_status", "Yes");
    SetTag(*_provider, "Append_string", "_V2");
  }
  void SetDefault(const std::string& iDirectory) {
    _context.SetMappingDirectory("\\ DEFAULT \\", VELUnicodeString(std::string_view(iDirectory)));
  }

  Outcome Apply(const std::string& iPath) {
    Outcome outcome;
    VELUnicodeString path(std::string_view(iPath.c_str()));
    TraceCapture trace;
    outcome.result = _provider->ApplyInternalOption(path, outcome.replace, outcome.backUp, outcome.rc);
    outcome.trace = trace.Take();
    outcome.path = path.ToUtf8();
    return outcome;
  }

  std::vector<std::string> BackUpsIn(const std::string& iRelative, const std::string& iName) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(Native(iRelative))) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(iName + ".DLC.", 0) == 0) found.push_back(name);
    }
    return found;
  }

  VELBatchContext _context;
  ProviderHolder _provider;
};

struct ExitRow {
  std::string label;
  bool active;
  std::string path;
  HRESULT result;
  short rc;
  std::string pathAfter;
  std::string lastTrace;
};

TEST_F(ApplyInternalOptionTest, EachExitGivesItsStatus) {
  WriteFile("readonly/PUMP.model", "x");
  ASSERT_EQ(::chmod(Native("readonly").c_str(), 0555), 0);
  const std::string out = Windows("out/PUMP.model");

  const std::vector<ExitRow> rows = {
      {"Connect, options off", false, "Connect", S_OK, 0, "Connect",
       "LOG File:ApplyInternalOption - SaveOption <Connect> not implemented"},
      {"Disconnect, options on", true, "Disconnect", S_OK, 0, "Disconnect",
       "LOG File:ApplyInternalOption - SaveOption <Disconnect> not implemented"},
      {"a keyword in other case is a path", false, "connect", E_FAIL, 3, "connect",
       "WARNING File:ApplyInternalOption - SaveOption inactive"},
      {"options off", false, out, E_FAIL, 3, out, "WARNING File:ApplyInternalOption - SaveOption inactive"},
      {"target directory not writable", true, Windows("readonly/PUMP.model"), E_FAIL, 4, "PUMP.model",
       "ERROR File:ApplyInternalOption-Target Dir <" + Windows("readonly") + "> has no write access"},
      {"applied", true, out, S_OK, 0, out, "LEAVE File:ApplyInternalOption RC=0 on <" + out + ">"},
      {"no check could run", true, "PUMP.model", E_FAIL, 5, "PUMP.model",
       "LEAVE File:ApplyInternalOption RC=5 on <PUMP.model>"},
  };
  for (const ExitRow& row : rows) {
    if (row.label == "target directory not writable" && !kReadOnlyFolderGuards) continue;
    SetTag(*_provider, "File_ActivateSaveOptions", row.active ? "Yes" : "No");
    const Outcome outcome = Apply(row.path);
    EXPECT_EQ(outcome.result, row.result) << row.label;
    EXPECT_EQ(outcome.rc, row.rc) << row.label;
    EXPECT_EQ(outcome.path, row.pathAfter) << row.label;
    EXPECT_EQ(outcome.replace, kPreset) << row.label;
    EXPECT_EQ(outcome.backUp, kPreset) << row.label;
    ASSERT_FALSE(outcome.trace.empty()) << row.label;
    EXPECT_EQ(outcome.trace.back(), row.lastTrace) << row.label;
  }
}

TEST_F(ApplyInternalOptionTest, TracesTheGivenPathAndItsParts) {
  Activate();
  const Outcome outcome = Apply(Windows("out/PUMP.model"));
  const std::vector<std::string> expected = {
      "ENTER File:ApplyInternalOption on Doc <" + Windows("out/PUMP.model") + ">",
      "LOG File:ApplyInternalOption-DocPath <" + Windows("out") + ">",
      "LOG File:ApplyInternalOption-DocName <PUMP.model>",
      "LOG File:ApplyInternalOption-TagReplace=0",
      "LEAVE File:ApplyInternalOption RC=0 on <" + Windows("out/PUMP.model") + ">",
  };
  EXPECT_EQ(outcome.trace, expected);
}

TEST_F(ApplyInternalOptionTest, FetchesTheDefaultDirectoryOnceAndServesBareNamesOnly) {
  Activate();
  // Bound before the batch had a default directory: the first call fetches it.
  EXPECT_TRUE(_provider->GetOutputTargetDir().IsEmpty());
  SetDefault(Windows("default"));
  EXPECT_EQ(Apply("PUMP.model").path, Windows("default/PUMP.model"));
  EXPECT_EQ(_provider->GetOutputTargetDir().ToUtf8(), Windows("default"));

  // Kept: a later change of the batch's directory is not seen.
  SetDefault(Windows("out"));
  EXPECT_EQ(Apply("PUMP.model").path, Windows("default/PUMP.model"));

  // A path with a directory part stays in that directory.
  EXPECT_EQ(Apply(Windows("out/PUMP.model")).path, Windows("out/PUMP.model"));
}

TEST_F(ApplyInternalOptionTest, FillsAnEmptyDefaultEvenForAGivenDirectory) {
  Activate();
  SetDefault(Windows("default"));
  EXPECT_EQ(Apply(Windows("out/PUMP.model")).path, Windows("out/PUMP.model"));
  EXPECT_EQ(_provider->GetOutputTargetDir().ToUtf8(), Windows("default"));
}

TEST_F(ApplyInternalOptionTest, WithoutABatchContextABareNameHasNoDirectory) {
  ProviderHolder unbound;
  SetTag(*unbound, "File_ActivateSaveOptions", "Yes");
  VELUnicodeString path("PUMP.model");
  short replace = kPreset, backUp = kPreset, rc = kPreset;
  EXPECT_EQ(unbound->ApplyInternalOption(path, replace, backUp, rc), E_FAIL);
  EXPECT_EQ(rc, 5);
  EXPECT_EQ(path, "PUMP.model");
  EXPECT_TRUE(unbound->GetOutputTargetDir().IsEmpty());
}

TEST_F(ApplyInternalOptionTest, RenamesUnderTheScopeAndItsExistenceCondition) {
  Activate();
  SetTag(*_provider, "Append_string_status", "Yes");
  SetTag(*_provider, "Append_string", "_V2");
  const std::string given = Windows("out/PUMP.model");

  // "No": the renaming is not even computed.
  Outcome outcome = Apply(given);
  EXPECT_EQ(outcome.path, given);
  EXPECT_FALSE(HasLineStarting(outcome.trace, "ENTER File:GetNewName"));

  // A scope the rules do not know computes it and gets the name back.
  SetTag(*_provider, "Rename_scope", "Maybe");
  outcome = Apply(given);
  EXPECT_EQ(outcome.path, given);
  EXPECT_TRUE(HasLine(outcome.trace, "ENTER File:GetNewName <PUMP.model>"));

  SetTag(*_provider, "Rename_scope", "Yes");
  EXPECT_EQ(Apply(given).path, Windows("out/PUMP_V2.model"));

  // "ifExist": the new name only when a writable file of the given name is there.
  SetTag(*_provider, "Rename_scope", "ifExist");
  EXPECT_EQ(Apply(given).path, given);
  WriteFile("out/PUMP.model", "x");
  ASSERT_EQ(::chmod(Native("out/PUMP.model").c_str(), 0444), 0);
  EXPECT_EQ(Apply(given).path, given);
  ASSERT_EQ(::chmod(Native("out/PUMP.model").c_str(), 0644), 0);
  EXPECT_EQ(Apply(given).path, Windows("out/PUMP_V2.model"));
}

TEST_F(ApplyInternalOptionTest, SetsTheFlagsButNeverClearsThem) {
  Activate();
  WriteFile("out/PUMP.model", "old");
  SetTag(*_provider, "SaveBackUpData", "Yes");

  // Replacing off: both flags as the caller left them, and no back-up even with "SaveBackUpData".
  Outcome outcome = Apply(Windows("out/PUMP.model"));
  EXPECT_EQ(outcome.replace, kPreset);
  EXPECT_EQ(outcome.backUp, kPreset);
  EXPECT_TRUE(BackUpsIn("out", "PUMP.model").empty());

  // Replacing on and nothing to back up.
  SetTag(*_provider, "File_replace", "Yes");
  outcome = Apply(Windows("default/PUMP.model"));
  EXPECT_EQ(outcome.replace, 1);
  EXPECT_EQ(outcome.backUp, kPreset);
  EXPECT_EQ(outcome.rc, 0);
}

TEST_F(ApplyInternalOptionTest, BacksUpAnExistingFileBesideIt) {
  ActivateWithBackUpsAndRenaming();
  WriteFile("out/PUMP.model", "old");

  const std::int64_t before = velos::Now();
  const Outcome outcome = Apply(Windows("out/PUMP.model"));
  const std::int64_t after = velos::Now();
  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.rc, 0);
  EXPECT_EQ(outcome.replace, 1);
  EXPECT_EQ(outcome.backUp, 1);
  // The file backed up is the one of the given name; the target path carries the new one.
  EXPECT_EQ(outcome.path, Windows("out/PUMP_V2.model"));
  const std::vector<std::string> backUps = BackUpsIn("out", "PUMP.model");
  ASSERT_EQ(backUps.size(), 1u);
  std::set<std::string> allowed;
  for (std::int64_t t = before; t <= after; ++t) allowed.insert("PUMP.model.DLC." + StampOf(t));
  EXPECT_EQ(allowed.count(backUps[0]), 1u) << backUps[0];
  EXPECT_EQ(ReadFile("out/" + backUps[0]), "old");
  EXPECT_EQ(ReadFile("out/PUMP.model"), "old");
  EXPECT_TRUE(HasLine(outcome.trace, "LOG File:ApplyInternalOption-TagBackUp=YES"));
  EXPECT_TRUE(
      HasLine(outcome.trace, "LOG File:ApplyInternalOption-Save BackUp data in <" + backUps[0] + ">"));

  // A second back-up within the same second gets the next free name; the first is kept.
  const Outcome again = Apply(Windows("out/PUMP.model"));
  EXPECT_EQ(again.backUp, 1);
  const std::vector<std::string> both = BackUpsIn("out", "PUMP.model");
  ASSERT_EQ(both.size(), 2u);
  for (const std::string& name : both) EXPECT_EQ(ReadFile("out/" + name), "old");
}

// The file of the new name that the host's write will replace is backed up too, beside the back-up of the
// given name; a failure to back it up gives status 6, so that the host does not replace it.
TEST_F(ApplyInternalOptionTest, BacksUpTheFileOfTheNewNameThatTheHostWillReplace) {
  ActivateWithBackUpsAndRenaming();
  WriteFile("out/PUMP.model", "old");
  WriteFile("out/PUMP_V2.model", "old V2");

  const Outcome outcome = Apply(Windows("out/PUMP.model"));
  EXPECT_EQ(outcome.rc, 0);
  EXPECT_EQ(outcome.backUp, 1);
  EXPECT_EQ(outcome.path, Windows("out/PUMP_V2.model"));
  ASSERT_EQ(BackUpsIn("out", "PUMP_V2.model").size(), 1u);
  EXPECT_EQ(ReadFile("out/" + BackUpsIn("out", "PUMP_V2.model")[0]), "old V2");
  ASSERT_EQ(BackUpsIn("out", "PUMP.model").size(), 1u);
  EXPECT_EQ(ReadFile("out/" + BackUpsIn("out", "PUMP.model")[0]), "old");
  EXPECT_TRUE(HasLine(outcome.trace, "LOG File:ApplyInternalOption-Save BackUp data in <" +
                                         BackUpsIn("out", "PUMP_V2.model")[0] + ">"));

  // Again from no back-up, so that each is made at its first name: the source and temporary file of the
  // given name's back-up are the first two opens, those of the new name's the next two.
  for (const char* name : {"PUMP.model", "PUMP_V2.model"}) {
    for (const std::string& backUp : BackUpsIn("out", name)) std::filesystem::remove(Native("out/" + backUp));
  }
  velos::testing::FailNth(Op::Open, 4, EIO);  // the temporary file of the new name's back-up
  EXPECT_EQ(Apply(Windows("out/PUMP.model")).rc, 6);
  EXPECT_TRUE(BackUpsIn("out", "PUMP_V2.model").empty());
  EXPECT_EQ(BackUpsIn("out", "PUMP.model").size(), 1u);
  EXPECT_EQ(ReadFile("out/PUMP_V2.model"), "old V2");
}

TEST_F(ApplyInternalOptionTest, AFailedBackUpGivesStatusSixAndKeepsTheResult) {
  Activate();
  SetTag(*_provider, "File_replace", "Yes");
  SetTag(*_provider, "SaveBackUpData", "Yes");
  WriteFile("out/PUMP.model", "old");

  velos::testing::FailNth(Op::Open, 2, EIO);  // the temporary file of the back-up copy
  const Outcome outcome = Apply(Windows("out/PUMP.model"));
  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.rc, 6);
  EXPECT_EQ(outcome.backUp, kPreset);
  EXPECT_EQ(outcome.path, Windows("out/PUMP.model"));
  EXPECT_TRUE(BackUpsIn("out", "PUMP.model").empty());
  EXPECT_TRUE(
      HasLineStarting(outcome.trace, "LOG File:ApplyInternalOption-Save BackUp data in <PUMP.model.DLC."));
  EXPECT_EQ(outcome.trace.back(),
            "LEAVE File:ApplyInternalOption RC=6 on <" + Windows("out/PUMP.model") + ">");
}

}  // namespace
