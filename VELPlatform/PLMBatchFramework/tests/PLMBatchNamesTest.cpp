// Name conversion, extensions and document types.
#include <gtest/gtest.h>

#include "PLMBatchFileServices.h"
#include "PLMBatchInfraServices.h"
#include "PLMBatchTestPrinting.h"
#include "VELDocumentTypes.h"
#include "VELOS.h"
#include "VELTempDirTest.h"

namespace {

// Checks how names are converted between the Windows and native forms, how an extension is cut
// from a path, and how an extension is looked up among the registered document types. Conversion
// depends on the drive map and the look-up on the type registry, both shared by the process, so
// each test that fills one has it emptied again.
class PLMBatchConvertName : public VELTempDirTest {
 protected:
  void TearDown() override {
    velos::ResetDriveMap();
    VELTempDirTest::TearDown();
  }
};

// Mode 0 gives the cleaned Windows form and mode 2 the native form; both resolve "." and "..", so
// C:\a\.\b\..\c.model becomes C:\a\c.model in mode 0.
TEST_F(PLMBatchConvertName, CanonicalAndNativeForms) {
  struct Case {
    std::string input;
    int mode;
    std::string expected;
  };
#if defined(_WIN32)
  // The native form is the Windows form itself; no drive is mapped.
  const Case cases[] = {
      {"C:\\a\\.\\b\\..\\c.model", 0, "C:\\a\\c.model"},
      {"C:/a//b/", 0, "C:\\a\\b"},
      {Native("x/y.model"), 0, Windows("x/y.model")},
      {"C:\\x\\..\\y.model", 2, "C:\\y.model"},
      {"\\\\server\\share\\a.model", 0, "\\\\server\\share\\a.model"},
      {"\\\\server\\share\\a.model", 2, "\\\\server\\share\\a.model"},
      {"", 0, ""},
      {"C:\\a", 1, "C:\\a"},
  };
#else
  // C: stands for the temporary directory here, while native paths outside it fall under Z:, as
  // /data/in/a.model shows.
  ASSERT_TRUE(velos::MapDrive('C', Native()).ok());
  const Case cases[] = {
      {"C:\\a\\.\\b\\..\\c.model", 0, "C:\\a\\c.model"},
      {"C:/a//b/", 0, "C:\\a\\b"},
      {"/data/in/a.model", 0, "Z:\\data\\in\\a.model"},  // native: translated through the drive map
      {Native("x/y.model"), 0, "C:\\x\\y.model"},        // the longest mapped root wins
      {"Z:\\data\\a.model", 2, "/data/a.model"},
      {"C:\\x\\..\\y.model", 2, Native("y.model")},
      {"/data/./b/../a.model", 2, "/data/a.model"},
      // Names that cannot be converted come back unchanged.
      {"\\\\server\\share\\a.model", 0, "\\\\server\\share\\a.model"},
      {"\\\\server\\share\\a.model", 2, "\\\\server\\share\\a.model"},
      {"/data/back\\slash", 0, "/data/back\\slash"},
      {"", 0, ""},
      {"C:\\a", 1, "C:\\a"},  // a mode without meaning changes nothing
  };
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(PLMBatchFileServices::XXXConvertName(VELUnicodeString(c.input), nullptr, c.mode),
              VELUnicodeString(c.expected))
        << c.input << " mode " << c.mode;
  }
}

// The extension is what follows the last dot of the last path component, with either separator. So
// dir.d lends none to the file below it, and .hidden counts as all extension.
TEST(PLMBatchExtensions, FileExtensionsWithoutTheDot) {
  struct Case {
    const char* path;
    const char* extension;
  };
  const Case cases[] = {
      {"a.model", "model"},    {"C:\\in\\a.tar.gz", "gz"},
      {"C:\\dir.d\\file", ""}, {"/native/dir.d/file.Part", "Part"},
      {"noext", ""},           {"file.", ""},
      {".hidden", "hidden"},   {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PLMBatchInfraServices::GetPathFileExtn(c.path), c.extension) << c.path;
    // The old text shows that the output is overwritten even when there is no extension to report.
    VELUnicodeString extension("stale");
    const HRESULT result = PLMBatchInfraServices::GetFileExtension(c.path, extension);
    EXPECT_EQ(extension, c.extension) << c.path;
    // An empty extension is S_FALSE, which is still a success code: FAILED would not catch it.
    EXPECT_EQ(result, *c.extension ? S_OK : S_FALSE) << c.path;
  }
}

// The look-up ignores case and gives the registered spelling, so x.MODEL yields "Model". An
// unregistered or absent extension yields an empty string.
TEST(PLMBatchExtensions, RealExtensionIsTheRegisteredDocumentType) {
  VELDocumentTypes::Register("model", "Model");
  EXPECT_EQ(PLMBatchInfraServices::GetRealExtension("C:\\in\\x.MODEL"), "Model");
  EXPECT_EQ(PLMBatchInfraServices::GetRealExtension("C:\\in\\x.unknown"), "");
  EXPECT_EQ(PLMBatchInfraServices::GetRealExtension("C:\\in\\x"), "");
  // Besides cleaning up, this shows that an earlier answer is not remembered once the type is
  // gone.
  VELDocumentTypes::Clear();
  EXPECT_EQ(PLMBatchInfraServices::GetRealExtension("C:\\in\\x.model"), "");
}

}  // namespace
