// A run's identity says what its sources were when they were admitted, before any save of the run: a source
// changed afterwards (by the run's own copy, or by a writer while the run went on) does not change it, so
// that a shard whose report is written later carries the identity of the run that copied the file as it was.
#include "RunIdentity.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "VELOS.h"
#include "VELTempDirTest.h"

namespace plmbatch {
namespace {

class RunIdentityOnDisk : public VELTempDirTest {
 protected:
  // The run of one accepted candidate (as admission saw it) and one refused.
  RunResult Admitted() {
    RunResult result;
    CandidateResult accepted;
    accepted.path = accepted.converted = Windows("in/PUMP.model");
    velos::EntryInfo info;
    EXPECT_TRUE(velos::GetEntryInfo(accepted.converted, info).ok());
    accepted.source = {true, info.size, info.modifiedNs};
    result.candidates.push_back(accepted);
    result.sources.Add(accepted);
    CandidateResult refused;
    refused.path = refused.converted = Windows("in/VALVE.model");
    refused.verdict = 72;
    result.candidates.push_back(refused);
    result.sources.Add(refused);
    return result;
  }
};

TEST_F(RunIdentityOnDisk, SaysTheSourcesAsTheyWereWhenTold) {
  WriteFile("in/PUMP.model", "pump");
  const BatchFile batch;
  const HostOptions options;
  const RunResult run = Admitted();
  const RunIdentity first = IdentifyRun(batch, options, run);

  // The run's own copy, or a writer while the run goes on, changes nothing of what the report will say.
  WriteFile("in/PUMP.model", "pump, rewritten after its copy");
  WriteFile("in/VALVE.model", "a valve now");
  EXPECT_EQ(IdentifyRun(batch, options, run).sources, first.sources);
  // Another run, which admits and tells the files as they are now, has another identity.
  EXPECT_NE(IdentifyRun(batch, options, Admitted()).sources, first.sources);
}

void SetEnvironment(const char* iName, const char* iValue) {
#ifdef _WIN32
  _putenv_s(iName, iValue);
#else
  setenv(iName, iValue, 1);
#endif
}

// A variable that a replacing tag takes from the environment is part of the batch as run; one the batch or
// --var defines is the batch's own, whatever the environment holds.
TEST(RunIdentity, TakesTheEnvironmentsValuesOfTheVariablesTheBatchTakesFromIt) {
  BatchFile batch;
  batch.output.tags.push_back({"File_replace", {"${PLMBATCH_TEST_REPLACE}"}, 3});
  batch.output.tags.push_back({"Append_string", {"${PLMBATCH_TEST_APPENDED}"}, 4});
  HostOptions options;
  const RunResult run;
  SetEnvironment("PLMBATCH_TEST_REPLACE", "Yes");
  SetEnvironment("PLMBATCH_TEST_APPENDED", "A");
  const std::string yes = IdentifyRun(batch, options, run).batch;
  SetEnvironment("PLMBATCH_TEST_APPENDED", "B");  // not replaced in that tag: no part of the run
  EXPECT_EQ(IdentifyRun(batch, options, run).batch, yes);
  SetEnvironment("PLMBATCH_TEST_REPLACE", "No");
  const std::string no = IdentifyRun(batch, options, run).batch;
  EXPECT_NE(no, yes);
  options.variables.push_back({"PLMBATCH_TEST_REPLACE", "Yes"});
  const std::string given = IdentifyRun(batch, options, run).batch;
  SetEnvironment("PLMBATCH_TEST_REPLACE", "Yes");
  EXPECT_EQ(IdentifyRun(batch, options, run).batch, given);
}

}  // namespace
}  // namespace plmbatch
