// The table of document types by file extension.
#include <gtest/gtest.h>

#include "VELDocumentTypes.h"
#include "VELDocumentsTestFixture.h"
#include "VELTestSystem.h"

namespace {

using DocumentTypesTest = VELDocumentsTest;

struct TypeCase {
  const char* path;
  const char* type;
};

// Lookup ignores case on both sides: "CATPart" is registered in mixed case and found through
// "catpart". Only the text after the last dot of the last path component counts, so "a.model.bak"
// is looked up as "bak" and gives "".
TEST_F(DocumentTypesTest, TypeComesFromTheLastExtensionOfTheFileName) {
  VELDocumentTypes::Register("model", "Model");
  VELDocumentTypes::Register("CATPart", "Part");
  // The literal is split because a hex escape takes every hex digit after it; unsplit, the "e"
  // would join \x9f and overflow a char.
  VELDocumentTypes::Register(
      "stra\xc3\x9f"
      "e",
      "Street");  // "straße"

  const TypeCase cases[] = {
      {"a.model", "Model"},
      {"A.MODEL", "Model"},
      {"Z:\\data\\a.Model", "Model"},
      {"Z:\\data\\a.catpart", "Part"},
      {"a.b.model", "Model"},
      {"a.model.bak", ""},
      {"Z:\\dir.model\\file", ""},
      {"Z:\\dir.model/file", ""},
      {"Z:/data/sub.model", "Model"},
      {"noextension", ""},
      {"trailing.", ""},
      {"", ""},
      {"x.STRASSE", kFullCaseMapping ? "Street" : ""},  // full case folding: "ß" matches "SS"
      {"x.unknown", ""},
  };
  for (const TypeCase& c : cases) {
    EXPECT_EQ(VELDocumentTypes::TypeOfPath(c.path), c.type) << c.path;
  }
}

// The first lookup needs an empty table, which holds in any test order because the fixture's
// TearDown clears it.
TEST_F(DocumentTypesTest, RegisterReplacesAndClearEmpties) {
  EXPECT_EQ(VELDocumentTypes::TypeOfPath("a.model"), "");
  VELDocumentTypes::Register("model", "Model");
  // "MODEL" and "model" are one key, so this replaces "Model".
  VELDocumentTypes::Register("MODEL", "Other");
  EXPECT_EQ(VELDocumentTypes::TypeOfPath("a.model"), "Other");
  // An empty extension would type every name ending in a dot.
  VELDocumentTypes::Register("", "Nothing");
  EXPECT_EQ(VELDocumentTypes::TypeOfPath("a."), "");
  VELDocumentTypes::Clear();
  EXPECT_EQ(VELDocumentTypes::TypeOfPath("a.model"), "");
}

}  // namespace
