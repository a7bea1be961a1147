// Fixture of the document tests: a fresh folder, entries of each kind in it, ids from the File environment,
// and a clean session, drive map and fault seam after every test.
#pragma once

#include <string>

#include "VELBaseUnknown_var.h"
#include "VELIDocId.h"
#include "VELTempDirTest.h"
#include "VELTestSystem.h"

// What a test puts at a name.
enum class Entry { File, Missing, Directory, Fifo };

class VELDocumentsTest : public VELTempDirTest {
 protected:
  void TearDown() override;

  // Creates the entry `kind` at `name` in the folder and answers its Windows path.
  std::string Make(Entry kind, const std::string& name);

  // A File id for iIdentifier (the test fails when none is made); the handle holds the caller's reference.
  VELBaseUnknown_var MakeId(const std::string& iIdentifier, const std::string& iType = "");
};

template <class T>
T* As(const VELBaseUnknown_var& iHandle) {
  return static_cast<T*>(iHandle.get());
}

// True when the OS back-end was built with its fault seam (otherwise seam tests skip).
bool SeamsCompiledIn();
