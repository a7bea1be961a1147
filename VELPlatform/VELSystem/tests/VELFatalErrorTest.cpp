/*
 * Checks, in child processes that are expected to die, that a fatal error prints its expression
 * with file and line, copes with null texts, and that VELCheck reports the line that called it.
 */
#include "VELFatalError.h"

#include <gtest/gtest.h>

#include "VELDeathTestPatterns.h"

namespace {

TEST(VELFatalErrorDeathTest, PrintsTheExpressionAndLocationThenAborts) {
  EXPECT_DEATH(VELFatalErrorSimple("count > 0", "Caller.cpp", 42),
               "^Fatal error: count > 0 at Caller\\.cpp:42\n");
  EXPECT_DEATH(VELFatalErrorSimple(nullptr, nullptr, 1), "Fatal error: .* at .*:1");
}

TEST(VELFatalErrorDeathTest, CheckReportsTheCallersLocation) {
  VELCheck(true, "never reported");
  EXPECT_DEATH(VELCheck(false, "list not empty"),
               "Fatal error: list not empty at .*VELFatalErrorTest\\.cpp:" VEL_DEATH_DIGITS);
}

}  // namespace
