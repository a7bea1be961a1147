/*
 * Checks that VELTime formats a moment with strftime letters and, when built without an argument,
 * takes the current time. Formatting depends on the time zone of the process, so the fixture sets
 * it to UTC before each test.
 */
#include "VELTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "VELOS.h"
#include "VELTestEnvironment.h"

namespace {

// 2021-03-04 17:05:09 UTC.
constexpr std::int64_t kMoment = 1614877509;

class VELTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
};

// A null format gives an empty string like an empty one. The 600 letters of padding make a
// 604-character result, which must not be cut.
TEST_F(VELTimeTest, FormatsWithStrftimeLetters) {
  struct Case {
    const char* format;
    std::string expected;
  };
  const Case cases[] = {
      {"%Y.%m.%d_%H.%M.%S", "2021.03.04_17.05.09"},
      {"at %H:%M", "at 17:05"},
      {"no letters", "no letters"},
      {"", ""},
      {nullptr, ""},
      {"%%", "%"},
      {"%Y", "2021"},
  };
  const VELTime moment(kMoment);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "null");
    EXPECT_EQ(moment.ConvertToString(c.format, 0).ToUtf8(), c.expected);
  }
  // A result longer than a first guess at its size.
  const std::string padding(600, 'x');
  EXPECT_EQ(moment.ConvertToString((padding + "%Y").c_str()).ToUtf8(), padding + "2021");
}

TEST_F(VELTimeTest, DefaultIsNow) {
  // The clock may tick between the calls, so the default time is checked against readings taken
  // before and after it.
  const std::int64_t before = velos::Now();
  const VELTime now;
  const std::int64_t after = velos::Now();
  EXPECT_GE(now.GetSecondsSinceEpoch(), before);
  EXPECT_LE(now.GetSecondsSinceEpoch(), after);
  EXPECT_EQ(VELTime(kMoment).GetSecondsSinceEpoch(), kMoment);
}

}  // namespace
