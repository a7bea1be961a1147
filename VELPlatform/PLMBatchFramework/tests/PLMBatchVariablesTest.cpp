// Variable substitution: the current batch context first, then the process environment.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "PLMBatchInfraServices.h"
#include "PLMBatchTestPrinting.h"
#include "VELBatchContext.h"
#include "VELTestEnvironment.h"

namespace {

// Checks how ${name} references in a string are replaced. The fixture puts values into the process
// environment and into a context that it makes current, with one name in both to show which wins.
// The substitution takes no context argument but finds the current one by itself, so the order of
// MakeCurrent calls decides the outcome.
class PLMBatchVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("PLMBATCH_TEST_ENV", "fromEnv", 1);
    ::setenv("PLMBATCH_TEST_BOTH", "envValue", 1);
    ::unsetenv("PLMBATCH_TEST_UNSET");
    _context.SetVariable("A", "alpha");
    _context.SetVariable("B", "beta");
    _context.SetVariable("PLMBATCH_TEST_BOTH", "contextValue");
    _context.SetVariable("REF", "${B}");
    _context.MakeCurrent();
  }
  void TearDown() override {
    ::unsetenv("PLMBATCH_TEST_ENV");
    ::unsetenv("PLMBATCH_TEST_BOTH");
  }
  VELBatchContext _context;
};

// S_FALSE means that at least one reference was left as written; the others are still replaced, so
// "${NOPE}-${A}" becomes "${NOPE}-alpha". A "$" or brace that does not form "${" is plain text.
TEST_F(PLMBatchVariables, ContextEnvironmentUnknownAndUnterminated) {
  struct Case {
    const char* input;
    const char* expected;
    HRESULT result;
  };
  const Case cases[] = {
      {"${A}", "alpha", S_OK},
      {"C:\\${A}\\${B}\\x.model", "C:\\alpha\\beta\\x.model", S_OK},
      {"${A}${B}", "alphabeta", S_OK},
      {"${PLMBATCH_TEST_ENV}/out", "fromEnv/out", S_OK},
      {"${PLMBATCH_TEST_BOTH}", "contextValue", S_OK},
      {"${REF}", "${B}", S_OK},  // a value is inserted as it is, never scanned again
      {"no variable", "no variable", S_OK},
      {"$A and {A}", "$A and {A}", S_OK},
      {"${PLMBATCH_TEST_UNSET}", "${PLMBATCH_TEST_UNSET}", S_FALSE},
      {"x${}y", "x${}y", S_FALSE},
      {"${A", "${A", S_FALSE},
      {"${A}-${B", "alpha-${B", S_FALSE},
      {"${NOPE}-${A}", "${NOPE}-alpha", S_FALSE},
      {"}${A}{", "}alpha{", S_OK},
  };
  for (const Case& c : cases) {
    VELUnicodeString text(c.input);
    EXPECT_EQ(PLMBatchInfraServices::ConvertVariablefromString(text), c.result) << c.input;
    EXPECT_EQ(text, c.expected) << c.input;
  }
}

TEST_F(PLMBatchVariables, WithoutCurrentContextOnlyTheEnvironmentAnswers) {
  {
    // Making another context current displaces the fixture's, and destroying it does not bring the
    // fixture's back.
    VELBatchContext other;
    other.MakeCurrent();
  }  // destroyed: no context is current any more
  ASSERT_EQ(VELBatchContext::GetCurrent(), nullptr);
  VELUnicodeString text("${A}|${PLMBATCH_TEST_BOTH}");
  // A is known only to the fixture's context, which still exists but is not asked, while the other
  // name now gives its environment value.
  EXPECT_EQ(PLMBatchInfraServices::ConvertVariablefromString(text), S_FALSE);
  EXPECT_EQ(text, "${A}|envValue");
}

}  // namespace
