// A run's identity says what its sources were when they were admitted, before any save of the run: a source
// changed afterwards (by the run's own copy, or by a writer while the run went on) does not change it, so
// that a shard whose report is written later carries the identity of the run that copied the file as it was.
#include "RunIdentity.h"

#include <gtest/gtest.h>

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
    CandidateResult refused;
    refused.path = refused.converted = Windows("in/VALVE.model");
    refused.verdict = 72;
    result.candidates.push_back(refused);
    return result;
  }
};

TEST_F(RunIdentityOnDisk, SaysTheSourcesAsAdmittedAndARefusedOneAsItIs) {
  WriteFile("in/PUMP.model", "pump");
  const BatchFile batch;
  const HostOptions options;
  const RunResult run = Admitted();
  const RunIdentity first = IdentifyRun(batch, options, run);

  WriteFile("in/PUMP.model", "pump, rewritten after its copy");
  EXPECT_EQ(IdentifyRun(batch, options, run).sources, first.sources);
  // Another run, which admits the file as it is now, has another identity.
  EXPECT_NE(IdentifyRun(batch, options, Admitted()).sources, first.sources);
  // A refused candidate has no admitted file: its file as it is when the report is written.
  WriteFile("in/VALVE.model", "a valve now");
  EXPECT_NE(IdentifyRun(batch, options, run).sources, first.sources);
}

}  // namespace
}  // namespace plmbatch
