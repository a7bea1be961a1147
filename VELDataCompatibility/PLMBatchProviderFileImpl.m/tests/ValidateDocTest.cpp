// Admission of candidate input paths on real files, the cap on the refusal report, and the display names
// and document types of paths and opened documents.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "PLMBatchProviderFileAdapter.h"
#include "TraceCapture.h"
#include "VELBatchContext.h"
#include "VELCatalogs.h"
#include "VELDocumentServices.h"
#include "VELDocumentTypes.h"
#include "VELIDocEnvironment.h"
#include "VELOS.h"
#include "VELTempDirTest.h"
#include "VELTrace.h"

namespace {

using velos::testing::Op;

// How the provider's read-access hook answers.
enum class Access {
  AskDescriptor,  // asks the descriptor itself, as the implementation subclass does
  Deny,           // succeeds with the status "denied"
  Fail,           // fails as a call
};

class ValidatingProvider : public PLMBatchProviderFileAdapter {
 public:
  Access access = Access::AskDescriptor;
  int accessCalls = 0;
  int accessMode = 0;
  std::string descriptorPath;

 protected:
  HRESULT GetAccessRightFiltered(VELIFileDescriptor* iDescriptor, int iMode, VELLibStatus& oStatus) override {
    ++accessCalls;
    accessMode = iMode;
    if (iDescriptor == nullptr) return E_FAIL;
    descriptorPath = iDescriptor->GetPath().ToUtf8();
    switch (access) {
      case Access::AskDescriptor:
        return iDescriptor->GetAccessRight(iMode, oStatus);
      case Access::Deny:
        oStatus = 1;
        return S_OK;
      case Access::Fail:
        return E_FAIL;
    }
    return E_FAIL;
  }
};

// True when the OS back-end counts its calls (it was built with its test seam).
bool SeamsCompiledIn() {
  velos::testing::ClearFaults();
  velos::EntryInfo info;
  // Only the count of the call matters here, not its answer.
  (void)velos::GetEntryInfo("Z:\\", info);
  const bool counted = velos::testing::CallCount(Op::Stat) > 0;
  velos::testing::ClearFaults();
  return counted;
}

std::string Repeat(const std::string& iText, int iCount) {
  std::string result;
  for (int i = 0; i < iCount; ++i) result += iText;
  return result;
}

const char* const kMarker = "\n.........................";

class ValidateDocTest : public VELTempDirTest {
 protected:
  TraceCapture trace;  // the trace goes to its buffer for the whole test
  void SetUp() override {
    VELTempDirTest::SetUp();
    ASSERT_EQ(provider.SetBatchContext(&context), S_OK);
    BatchTrace.TakeBuffer();
  }
  void TearDown() override {
    velos::testing::ClearFaults();
    VELDocumentServices::CloseAll();
    VELDocumentTypes::Clear();
    VELTempDirTest::TearDown();
  }

  // The report entry of a refusal: the message of the verdict, then -100, both naming the display path.
  static std::string Entry(int iNumber, const std::string& iDisplayPath) {
    const VELUnicodeString display(iDisplayPath);
    return read_errmsg(iNumber, 1, &display).ToUtf8() + read_errmsg(-100, 1, &display).ToUtf8() + "\n";
  }

  // Proposes a path once; answers the verdict and leaves the written-back path in ioPath.
  int Validate(VELUnicodeString& ioPath, const VELListValVELUnicodeString& iListed,
               VELUnicodeString* ioReport) {
    int rc = -12345;
    EXPECT_EQ(provider.ValidateDoc(ioPath, iListed, rc, ioReport), S_OK);
    return rc;
  }

  static std::vector<std::string> Warnings(const std::vector<std::string>& iLines) {
    std::vector<std::string> warnings;
    for (const std::string& line : iLines) {
      if (line.rfind("WARNING ", 0) == 0) warnings.push_back(line);
    }
    return warnings;
  }

  VELBatchContext context;
  ValidatingProvider provider;
};

TEST_F(ValidateDocTest, AReadableDocumentNotYetListedIsAcceptedUnderItsReachableForm) {
  WriteFile("in/a.model", "content");
  // Given the native way; written back in the form under which the batch reaches the file.
  VELUnicodeString path(Native("in/a.model"));
  VELUnicodeString report("earlier entry\n");
  VELListValVELUnicodeString listed;
  listed.Append(VELUnicodeString(Windows("in/other.model")));

  EXPECT_EQ(Validate(path, listed, &report), 0);
  EXPECT_EQ(path.ToUtf8(), Windows("in/a.model"));
  EXPECT_EQ(report.ToUtf8(), "earlier entry\n");
  EXPECT_EQ(provider.accessCalls, 1);
  EXPECT_EQ(provider.accessMode, 4);
  EXPECT_EQ(provider.descriptorPath, Windows("in/a.model"));
  const std::vector<std::string> expected = {
      "ENTER File:ValidateDoc <" + Native("in/a.model") + ">",
      "LEAVE File:ValidateDoc <" + Windows("in/a.model") + "> Ok",
  };
  EXPECT_EQ(BatchTrace.TakeBuffer(), expected);
}

TEST_F(ValidateDocTest, APathProposedAgainIsRefusedAsAlreadyListed) {
  WriteFile("a.model", "content");
  VELUnicodeString first(Native("a.model"));
  ASSERT_EQ(Validate(first, VELListValVELUnicodeString(), nullptr), 0);
  VELListValVELUnicodeString listed;
  listed.Append(first);
  BatchTrace.TakeBuffer();

  VELUnicodeString again(Native("a.model"));
  VELUnicodeString report;
  EXPECT_EQ(Validate(again, listed, &report), -101);
  EXPECT_EQ(again.ToUtf8(), Windows("a.model"));
  EXPECT_EQ(report.ToUtf8(), Entry(-101, Native("a.model")));
  const std::vector<std::string> lines = BatchTrace.TakeBuffer();
  EXPECT_TRUE(Warnings(lines).empty());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "LEAVE File:ValidateDoc <" + Windows("a.model") + "> Ok");
}

enum class Candidate { Missing, Fifo, Document, EmptyPath };

struct RefusalCase {
  const char* label;
  Candidate candidate;
  Access access;
  bool denyReadThroughSeam;  // the OS answers every read-access check with "denied"
  int rc;
  const char* warning;
  int accessCalls;
};

TEST_F(ValidateDocTest, EachRefusalHasItsNumberWarningAndReportEntry) {
  const RefusalCase cases[] = {
      {"missing file", Candidate::Missing, Access::AskDescriptor, false, 71,
       "WARNING File:ValidateDoc-Doc not found sur le site - RC=71", 0},
      {"FIFO: a file but no document", Candidate::Fifo, Access::AskDescriptor, false, 70,
       "WARNING File:ValidateDoc-Path is not a Document - RC=70", 0},
      {"access status denied", Candidate::Document, Access::Deny, false, 73,
       "WARNING File:ValidateDoc-Read access KO - RC=73", 1},
      {"access check failing", Candidate::Document, Access::Fail, false, 73,
       "WARNING File:ValidateDoc-Read access KO - RC=73", 1},
      {"read access denied by the system", Candidate::Document, Access::AskDescriptor, true, 73,
       "WARNING File:ValidateDoc-Read access KO - RC=73", 1},
      {"empty path", Candidate::EmptyPath, Access::AskDescriptor, false, 71,
       "WARNING File:ValidateDoc-Doc not found sur le site - RC=71", 0},
  };
  const bool seams = SeamsCompiledIn();
  int index = 0;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.denyReadThroughSeam && !seams) continue;
    const std::string name = "candidate" + std::to_string(index++) + ".model";
    if (c.candidate == Candidate::Document) WriteFile(name, "content");
    if (c.candidate == Candidate::Fifo) {
#if defined(_WIN32)
      continue;  // Windows has no FIFO in its file system
#else
      ASSERT_EQ(::mkfifo(Native(name).c_str(), 0600), 0);
#endif
    }
    const bool empty = c.candidate == Candidate::EmptyPath;
    provider.access = c.access;
    provider.accessCalls = 0;
    BatchTrace.TakeBuffer();
    velos::testing::ClearFaults();
    if (c.denyReadThroughSeam) velos::testing::FailNth(Op::AccessRead, 1, EACCES, true);

    VELUnicodeString path(empty ? std::string() : Windows(name));
    VELUnicodeString report;
    EXPECT_EQ(Validate(path, VELListValVELUnicodeString(), &report), c.rc);
    const int stats = velos::testing::CallCount(Op::Stat);
    velos::testing::ClearFaults();

    EXPECT_EQ(path.ToUtf8(), empty ? "" : Windows(name));
    EXPECT_EQ(report.ToUtf8(), Entry(c.rc, empty ? "" : Native(name)));
    EXPECT_EQ(provider.accessCalls, c.accessCalls);
    const std::vector<std::string> expectedWarnings = {c.warning};
    EXPECT_EQ(Warnings(BatchTrace.TakeBuffer()), expectedWarnings);
    // Nothing there: the file test alone looked at the disk, and no descriptor was asked for.
    if (c.candidate == Candidate::Missing && seams) {
      EXPECT_EQ(stats, 1);
    }
  }
}

TEST_F(ValidateDocTest, AFileWithoutReadPermissionIsRefusedAsUnreadable) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no permission bits; the seam case covers this path";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; the seam case covers this path";
#endif
  WriteFile("locked.model", "content");
  std::filesystem::permissions(Native("locked.model"), std::filesystem::perms::none);
  VELUnicodeString path(Windows("locked.model"));
  VELUnicodeString report;
  EXPECT_EQ(Validate(path, VELListValVELUnicodeString(), &report), 73);
  EXPECT_EQ(report.ToUtf8(), Entry(73, Native("locked.model")));
  EXPECT_EQ(provider.accessCalls, 1);
}

TEST_F(ValidateDocTest, ANullReportChangesNeitherVerdictNorPathNorTrace) {
  VELUnicodeString path(Native("missing.model"));
  EXPECT_EQ(Validate(path, VELListValVELUnicodeString(), nullptr), 71);
  EXPECT_EQ(path.ToUtf8(), Windows("missing.model"));
  const std::vector<std::string> expected = {
      "ENTER File:ValidateDoc <" + Native("missing.model") + ">",
      "WARNING File:ValidateDoc-Doc not found sur le site - RC=71",
      "LEAVE File:ValidateDoc <" + Windows("missing.model") + "> Ok",
  };
  EXPECT_EQ(BatchTrace.TakeBuffer(), expected);
}

struct CapCase {
  const char* label;
  std::string report;  // the report before the refusal
  bool entryAppended;  // else: the marker, or nothing
  bool markerAppended;
};

TEST_F(ValidateDocTest, TheReportTakesEntriesUntilFifteenDoubleLineBreaksThenTheMarker) {
  const std::string fifteen = Repeat("x\n\n", 15);
  const CapCase cases[] = {
      {"empty report", "", true, false},
      {"no double line break", "one\ntwo\n", true, false},
      {"one double line break", "a\n\nb", true, false},
      {"fourteen", Repeat("x\n\n", 14), true, false},
      // "\n\n\n" holds two overlapping double line breaks: 2 + 13 = 15.
      {"overlapping breaks counted", "x\n\n\n" + Repeat("y\n\n", 13), false, true},
      {"exactly fifteen", fifteen, false, true},
      {"fifteen, not ending with a line break", fifteen + "z", false, true},
      {"after the marker", fifteen + kMarker, false, false},
      // The marker raised no double line break here; it still closes the report.
      {"after a marker that raised no double break", fifteen + "z" + kMarker, false, false},
      {"far beyond", Repeat("x\n\n", 40), false, false},
  };
  for (const CapCase& c : cases) {
    SCOPED_TRACE(c.label);
    VELUnicodeString path(Windows("missing.model"));
    VELUnicodeString report(c.report);
    EXPECT_EQ(Validate(path, VELListValVELUnicodeString(), &report), 71);
    std::string expected = c.report;
    if (c.entryAppended) expected += Entry(71, Native("missing.model"));
    if (c.markerAppended) expected += kMarker;
    EXPECT_EQ(report.ToUtf8(), expected);
  }
}

TEST_F(ValidateDocTest, RefusalsFillTheReportUpToTheMarkerAndNoFurther) {
  VELUnicodeString report;
  std::string expected;
  const std::string entry = Entry(71, Native("missing.model"));
  // With the catalog's texts every entry ends with one double line break.
  for (int i = 1; i <= 17; ++i) {
    SCOPED_TRACE(i);
    VELUnicodeString path(Windows("missing.model"));
    EXPECT_EQ(Validate(path, VELListValVELUnicodeString(), &report), 71);
    if (i <= 15) expected += entry;
    if (i == 16) expected += kMarker;
    EXPECT_EQ(report.ToUtf8(), expected);
  }
}

class InputNamesTest : public ValidateDocTest {};

TEST_F(InputNamesTest, TheDisplayNameIsTheFormAPersonRecognises) {
  VELUnicodeString name("stale");
  int rc = -1;
  EXPECT_EQ(provider.GetDisplayName(VELUnicodeString(Windows("d/a.model")), name, rc, nullptr), S_OK);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(name.ToUtf8(), Native("d/a.model"));
  const std::vector<std::string> expected = {"LOG File:GetDisplayName <" + Windows("d/a.model") + ">"};
  EXPECT_EQ(BatchTrace.TakeBuffer(), expected);
}

TEST_F(InputNamesTest, TheExtensionIsTheDocumentTypeElseTheFileNameExtension) {
  VELDocumentTypes::Register("model", "ModelDocument");
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"Z:\\data\\a.model", "ModelDocument"},
      {"Z:\\data\\a.txt", "txt"},
      {"Z:\\data.d\\noextension", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    VELUnicodeString extension("stale");
    int rc = -1;
    EXPECT_EQ(provider.GetExtension(c.path, extension, rc, nullptr), S_OK);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(extension.ToUtf8(), c.extension);
  }
}

TEST_F(InputNamesTest, DisplayNamesSkipEmptyEntriesAndCountTheNamesGiven) {
  WriteFile("a.model", "a");
  WriteFile("b.model", "b");
  VELIDocEnvironment* environment = VELDocEnvManager::GetEnvironment("File");
  ASSERT_NE(environment, nullptr);
  const VELBaseUnknown_var environmentHold = VELBaseUnknown_var::Adopt(environment);
  VELListValVELBaseUnknown_var documents;
  for (const char* name : {"a.model", "b.model"}) {
    VELIDocId* docId = nullptr;
    ASSERT_EQ(environment->GetDocIdFromIdentifier(VELUnicodeString(Windows(name)), "", docId), S_OK);
    const VELBaseUnknown_var docIdHold = VELBaseUnknown_var::Adopt(docId);
    VELDocument* document = nullptr;
    ASSERT_EQ(VELDocumentServices::Open(docId, document, 0), S_OK);
    documents.Append(VELBaseUnknown_var());
    documents.Append(VELBaseUnknown_var(document));
  }
  // An entry that is no opened document names nothing either.
  VELIDocId* notADocument = nullptr;
  ASSERT_EQ(environment->GetDocIdFromIdentifier(VELUnicodeString(Windows("a.model")), "", notADocument),
            S_OK);
  documents.Append(VELBaseUnknown_var::Adopt(notADocument));
  VELListValVELUnicodeString names;
  names.Append("earlier");
  BatchTrace.TakeBuffer();

  EXPECT_EQ(provider.GetDisplayNames(documents, names, nullptr), S_OK);
  ASSERT_EQ(names.Size(), 3);
  EXPECT_EQ(names[1].ToUtf8(), "earlier");
  EXPECT_EQ(names[2].ToUtf8(), Native("a.model"));
  EXPECT_EQ(names[3].ToUtf8(), Native("b.model"));
  const std::vector<std::string> expected = {
      "LOG File:GetDisplayNames - Object[2/2] =<" + Native("a.model") + ">",
      "LOG File:GetDisplayNames - Object[4/3] =<" + Native("b.model") + ">",
  };
  EXPECT_EQ(BatchTrace.TakeBuffer(), expected);

  VELListValVELBaseUnknown_var none;
  EXPECT_EQ(provider.GetDisplayNames(none, names, nullptr), E_INVALIDARG);
  EXPECT_EQ(names.Size(), 3);
  const std::vector<std::string> warning = {"WARNING File:GetDisplayNames - Null Object list"};
  EXPECT_EQ(BatchTrace.TakeBuffer(), warning);
}

}  // namespace
