/*
 * Creates the disk entries and ids that document tests work on, and resets the process-wide state
 * afterwards. Make hands back a Windows path, while direct system calls such as mkfifo take the
 * Native form of the same name.
 */
#include "VELDocumentsTestFixture.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "VELDocumentServices.h"
#include "VELDocumentTypes.h"
#include "VELIDocEnvironment.h"
#include "VELOS.h"

// The base teardown comes last, so documents are closed before it runs.
void VELDocumentsTest::TearDown() {
  VELDocumentServices::CloseAll();
  VELDocumentTypes::Clear();
  velos::testing::ClearFaults();
  velos::ResetDriveMap();
  VELTempDirTest::TearDown();
}

std::string VELDocumentsTest::Make(Entry kind, const std::string& name) {
  switch (kind) {
    case Entry::File:
      WriteFile(name, "content of " + name);
      break;
    case Entry::Missing:
      break;
    case Entry::Directory:
      EXPECT_TRUE(velos::MakeDirectory(Windows(name)).ok());
      break;
    case Entry::Fifo:
#if defined(_WIN32)
      ADD_FAILURE() << "no FIFO on Windows";
#else
      EXPECT_EQ(::mkfifo(Native(name).c_str(), 0600), 0);
#endif
      break;
  }
  return Windows(name);
}

VELBaseUnknown_var VELDocumentsTest::MakeId(const std::string& iIdentifier, const std::string& iType) {
  VELBaseUnknown_var environment = VELBaseUnknown_var::Adopt(VELDocEnvManager::GetEnvironment("File"));
  EXPECT_NE(environment.get(), nullptr);
  // gtest's ASSERT macros cannot be used in a function that returns a value, so a null environment
  // needs this explicit exit before the call below.
  if (!environment) return {};
  VELIDocId* id = nullptr;
  EXPECT_EQ(
      As<VELIDocEnvironment>(environment)->GetDocIdFromIdentifier(iIdentifier.c_str(), iType.c_str(), id),
      S_OK);
  EXPECT_NE(id, nullptr);
  return VELBaseUnknown_var::Adopt(id);
}

bool SeamsCompiledIn() {
#if defined(VEL_TEST_SEAMS)
  return true;
#else
  return false;
#endif
}
