// The batch trace and its sinks.
#include "VELTrace.h"

#include <gtest/gtest.h>

#include "VELTempDirTest.h"

namespace {

// Checks what the global BatchTrace writes to its buffer and file sinks, and that it writes
// nothing while inactive. A test picks a sink, switches the trace on, calls the BatchTrace
// functions and reads the sink back. The object is shared by the whole process, so TearDown
// restores its inactive state and standard error.
class VELTraceTest : public VELTempDirTest {
 protected:
  void TearDown() override {
    BatchTrace.SetActive(false);
    // Has to come before the base TearDown: this closes a trace file, and Windows cannot delete a
    // file that is still open in the folder.
    BatchTrace.SendToStandardError();
    VELTempDirTest::TearDown();
  }
};

TEST_F(VELTraceTest, OffByDefaultAndSilentWhenInactive) {
  EXPECT_FALSE(BatchTrace.IsActive());
  BatchTrace.SendToBuffer();
  BatchTraceError("not written %d", 1);
  BatchTraceLog("not written");
  EXPECT_TRUE(BatchTrace.TakeBuffer().empty());
}

TEST_F(VELTraceTest, OneLinePerCallWithItsKind) {
  BatchTrace.SendToBuffer();
  BatchTrace.SetActive(true);
  BatchTraceEnter("File:ValidateDoc <%s>", "C:\\in\\a.model");
  BatchTraceLeave("File:ValidateDoc <%s> Ok", "C:\\in\\a.model");
  BatchTraceLog("count %d", 42);
  BatchTraceWarning("File:ValidateDoc-Path is not a Document - RC=%d", 70);
  // The line break is written as a backslash and "n", so one call stays one line.
  BatchTraceError("two\nlines");
  BatchTraceLog("%s", "");
  const std::vector<std::string> expected = {
      "ENTER File:ValidateDoc <C:\\in\\a.model>",
      "LEAVE File:ValidateDoc <C:\\in\\a.model> Ok",
      "LOG count 42",
      "WARNING File:ValidateDoc-Path is not a Document - RC=70",
      "ERROR two\\nlines",
      "LOG ",
  };
  EXPECT_EQ(BatchTrace.TakeBuffer(), expected);
  EXPECT_TRUE(BatchTrace.TakeBuffer().empty());
}

TEST_F(VELTraceTest, FileSinkAppends) {
  WriteFile("trace.log", "earlier line\n");
  ASSERT_TRUE(BatchTrace.SendToFile(Native("trace.log")));
  BatchTrace.SetActive(true);
  BatchTraceLog("first %s", "line");
  BatchTraceWarning("second");
  BatchTrace.SetActive(false);
  BatchTraceLog("not written");
  // The parent folder does not exist, and the sink does not create it.
  EXPECT_FALSE(BatchTrace.SendToFile(Native("missing/trace.log")));
  BatchTrace.SendToStandardError();  // closes the file
  EXPECT_EQ(ReadFile("trace.log"), "earlier line\nLOG first line\nWARNING second\n");
}

}  // namespace
