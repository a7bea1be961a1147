// What the tests of the provider object, its registration and its tags share: the trace captured through
// its buffer sink, value lists written inline, the provider module and the provider-UI test module loaded
// at run time, and the component allocator made to fail for the length of a scope.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "PLMBatchProviderFileAdapter.h"
#include "TraceCapture.h"
#include "VELComponentAllocator.h"
#include "VELListValVELUnicodeString.h"
#include "VELOMModule.h"
#include "VELOS.h"
#include "VELTrace.h"
#include "ui/PLMBatchProviderUITestState.h"

namespace providertest {

inline VELUnicodeString U(const std::string& iText) {
  return VELUnicodeString(std::string_view(iText));
}

inline VELListValVELUnicodeString Values(std::initializer_list<const char*> iValues) {
  VELListValVELUnicodeString list;
  for (const char* value : iValues) list.Append(value);
  return list;
}

inline std::vector<std::string> Strings(const VELListValVELUnicodeString& iList) {
  std::vector<std::string> strings;
  for (int i = 1; i <= iList.Size(); ++i) strings.push_back(iList[i].ToUtf8());
  return strings;
}

// The first value a tag reads back, "<none>" when it reads back nothing.
inline std::string TagValue(PLMBatchProviderFileAdapter& iProvider, const char* iTag) {
  const VELListValVELUnicodeString values = iProvider.GetParameterValue(iTag, nullptr);
  return values.Size() > 0 ? values[1].ToUtf8() : "<none>";
}

// The setting tags that hold one string: their initial value, a value to set with what it reads back,
// and whether "ResetAll" gives them back their initial value. ("Directory_mapping" is the 25th.)
struct SettingTag {
  const char* tag;
  const char* initial;
  const char* set;
  const char* readBack;
  bool reset;
};

inline const SettingTag kStringSettingTags[] = {
    {"StringToSearch", "", " Part*Name ", " Part*Name ", false},
    {"Date_Criteria_status", "No", "yes", "yes", false},
    {"Date_Criteria", "", "Modified", "Modified", false},
    {"Date_Start", "", "2024.01.01", "2024.01.01", false},
    {"Date_End", "", "2024.12.31", "2024.12.31", false},
    {"Version_Criteria_status", "No", "Yes", "Yes", false},
    {"Version_Criteria", "", "Between", "Between", false},
    {"Version_Start", "KORVA Q3R", "KORVA Q1R", "KORVA Q1R", false},
    {"Version_End", "KORVA Q3R", "KORVA Q5R", "KORVA Q5R", false},
    {"Append_string", "", "_rev A", "_rev A", true},
    {"Append_string_status", "Undef", "Yes", "Yes", true},
    {"Insert_Mode", "", "Substitute", "Substitute", true},
    {"Insert_string", "", "NEW", "NEW", true},
    {"Insert_fromcolumn", "", "3", "3", true},
    {"Rename_scope", "No", "ifExist", "ifExist", true},
    {"SaveBackUpData", "No", "Yes", "Yes", true},
    {"KeepAtSameLocation", "No", "YES", "YES", true},
    {"KeepFileTree", "No", "Yes", "Yes", true},
    {"Default_TargetDir", "", "C:\\Out Dir\\Parts", "C:\\Out Dir\\Parts", true},
    {"File_replace", "No", "yes", "Yes", true},
    {"MMLSelection", "No", "Yes", "Yes", true},
    {"SubDirectorySelection", "No", "yes", "yes", true},
    {"File_Save_nonmodified_Doc", "No", "Yes", "Yes", true},
    {"File_Rename_nonmodified_Doc", "No", "No ", "No ", true},
};

// Reaches the two protected document hooks of a provider, dispatched through its table.
struct HookAccess : PLMBatchProviderFileAdapter {
  static HRESULT Open(PLMBatchProviderFileAdapter& iProvider, VELIDocId* iDocId, VELDocument*& oDocument,
                      unsigned char iFlag) {
    return (iProvider.*(&HookAccess::OpenDocumentFiltered))(iDocId, oDocument, iFlag);
  }
  static HRESULT AccessRight(PLMBatchProviderFileAdapter& iProvider, VELIFileDescriptor* iDescriptor,
                             int iMode, VELLibStatus& oStatus) {
    return (iProvider.*(&HookAccess::GetAccessRightFiltered))(iDescriptor, iMode, oStatus);
  }
};

using ::TraceCapture;

// The next iCount component allocations after iSkip successful ones fail, until the scope ends.
class AllocatorFailures {
 public:
  explicit AllocatorFailures(int iSkip, int iCount = 1) { VELComponentAllocatorFailAfter(iSkip, iCount); }
  ~AllocatorFailures() { VELComponentAllocatorFailAfter(0, 0); }
  AllocatorFailures(const AllocatorFailures&) = delete;
  AllocatorFailures& operator=(const AllocatorFailures&) = delete;
};

// Loads the provider module file through the platform's loader, as the host does (once per process).
inline ::testing::AssertionResult LoadProviderModule() {
  std::string error;
  if (FAILED(VELModuleLoader::Load(PROVIDER_MODULE_FILE, &error))) {
    return ::testing::AssertionFailure() << "cannot load " << PROVIDER_MODULE_FILE << ": " << error;
  }
  return ::testing::AssertionSuccess();
}

// A symbol of a module file, loading the file through the OS layer; null when either is missing.
inline void* ModuleSymbol(const std::string& iNativePath, const char* iName) {
  void* handle = nullptr;
  if (!velos::LoadLibrary(iNativePath, handle).ok() || handle == nullptr) return nullptr;
  return velos::FindSymbol(handle, iName);
}

// The provider-UI test module, loaded through the platform's loader on first use; its state, null when
// it cannot be loaded. The UI answers only while a test switches it on.
inline PLMBatchProviderUITestState* UITestState() {
  static PLMBatchProviderUITestState* const state = []() -> PLMBatchProviderUITestState* {
    std::string error;
    if (FAILED(VELModuleLoader::Load(PROVIDER_UI_TEST_MODULE_FILE, &error))) {
      ADD_FAILURE() << "cannot load the UI test module: " << error;
      return nullptr;
    }
    using StateFunction = PLMBatchProviderUITestState*();
    auto* stateOf =
        reinterpret_cast<StateFunction*>(ModuleSymbol(PROVIDER_UI_TEST_MODULE_FILE, kUITestStateSymbol));
    return stateOf ? stateOf() : nullptr;
  }();
  return state;
}

}  // namespace providertest
