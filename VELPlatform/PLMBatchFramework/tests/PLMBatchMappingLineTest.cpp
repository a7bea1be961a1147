// The mapping line's build, split and check: a line the check passes splits back into what was meant.
#include <gtest/gtest.h>

#include "PLMBatchMappingLine.h"

namespace {

using Fault = PLMBatchMappingLineFault;

// Takes each line through check, split and, where the check finds no fault, build. The split does
// not refuse a faulty line, so the rows also fix what it makes of one: in "C:\src -> C:\dst" it
// drops three characters as if they were "IN=" and gives "src -> C:\dst".
struct LineCase {
  const char* line;
  Fault fault;
  const char *in, *out, *res;  // what the provider's split gives
};

TEST(PLMBatchMappingLine, CheckPassesExactlyTheLinesThatSplitAsWritten) {
  const LineCase cases[] = {
      {"IN=C:\\src OUT=D:\\dst RES=x", Fault::None, "C:\\src", "D:\\dst", "x"},
      {"IN= OUT=D:\\dst RES=x", Fault::None, "", "D:\\dst", "x"},
      {"IN=C:\\my src OUT=D:\\my dst RES=x y", Fault::None, "C:\\my src", "D:\\my dst", "x y"},
      {"IN=C:\\src", Fault::NoOut, "C:\\src", "", ""},
      {"C:\\src -> C:\\dst", Fault::NoInKey, "src -> C:\\dst", "", ""},
      {"in=C:\\src out=D:\\dst res=x", Fault::NoInKey, "C:\\src out=D:\\dst res=x", "", ""},
      {"IN=C:\\src OUT=D:\\dst", Fault::NoRes, "C:\\src", "D:\\dst", ""},
      {"IN=C:\\src RES=x OUT=D:\\dst", Fault::OutOfOrder, "C:\\src", "D:\\dst", "x"},
      {"IN=C:\\src OUT=D:\\a OUT=D:\\b RES=x", Fault::Repeated, "C:\\src", "D:\\a OUT=D:\\b", "x"},
      {"IN=C:\\src OUT= RES=x", Fault::EmptyOut, "C:\\src", "", "x"},
      {"IN=C:\\src OUT=D:\\dst RES=", Fault::EmptyRes, "C:\\src", "D:\\dst", ""},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(PLMBatchCheckMappingLine(c.line), c.fault) << c.line;
    VELUnicodeString in, out, res;
    PLMBatchSplitMappingLine(c.line, in, out, res);
    EXPECT_EQ(in.ToUtf8(), c.in) << c.line;
    EXPECT_EQ(out.ToUtf8(), c.out) << c.line;
    EXPECT_EQ(res.ToUtf8(), c.res) << c.line;
    // Only a passed line must come back unchanged. The OutOfOrder row splits into the same kind of
    // values as an ordered line, so its order is lost and no build could restore it.
    if (c.fault == Fault::None) {
      EXPECT_EQ(PLMBatchBuildMappingLine(in, out, res).ToUtf8(), c.line);
    }
  }
}

}  // namespace
