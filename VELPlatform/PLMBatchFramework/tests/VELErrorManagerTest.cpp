// Notifications to the error manager and their HTML form.
#include "VELErrorManager.h"

#include <gtest/gtest.h>

#include "PLMBatchErrorServices.h"
#include "PLMBatchTestPrinting.h"

namespace {

// Checks how PLMBatchErrorServices::SetErrorNotif records notifications in a VELErrorManager, and
// how the manager turns the last one into HTML. A call passes three parallel lists, built here by
// ListOf, and either adds one notification and sets the code, or is refused and changes neither.
// The lists and Get count from 1, while All() is indexed from 0.
VELListValVELUnicodeString ListOf(std::initializer_list<const char*> iTexts) {
  VELListValVELUnicodeString list;
  for (const char* text : iTexts) list.Append(text);
  return list;
}

TEST(PLMBatchErrorServices, SetErrorNotifCodesAndRefusals) {
  struct Case {
    const char* what;
    bool withManager;
    const char* name;
    VELListValVELUnicodeString kinds, extras, texts;
    HRESULT result;
    int code;  // as set, or the preset 0 when untouched
  };
  // The code follows from the name: NoObjectsRetrieved has a Fatal_ key in the catalog and becomes
  // fatal, while a name without one, even an unknown name, becomes a warning.
  const Case cases[] = {
      {"fatal: the catalog has its fatal key", true, "NoObjectsRetrieved", ListOf({"LongHelp"}), ListOf({""}),
       ListOf({"none"}), S_OK, VELNotificationCode_Fatal},
      {"warning", true, "ObjectsNotRetrieved", ListOf({"LongHelp", "LongHelp"}), ListOf({"", ""}),
       ListOf({"some", "<BR>x"}), S_OK, VELNotificationCode_Warning},
      {"unknown name: a warning", true, "Anything", ListOf({}), ListOf({}), ListOf({}), S_OK,
       VELNotificationCode_Warning},
      {"no manager", false, "NoObjectsRetrieved", ListOf({"LongHelp"}), ListOf({""}), ListOf({"t"}),
       E_INVALIDARG, 0},
      {"empty name", true, "", ListOf({"LongHelp"}), ListOf({""}), ListOf({"t"}), E_INVALIDARG, 0},
      {"lists of different lengths", true, "ObjectsNotRetrieved", ListOf({"LongHelp", "LongHelp"}),
       ListOf({""}), ListOf({"t", "u"}), E_INVALIDARG, 0},
  };
  for (const Case& c : cases) {
    // A fresh manager for each case, so its count can only be 0 or 1.
    VELErrorManager manager;
    int code = 0;
    EXPECT_EQ(PLMBatchErrorServices::SetErrorNotif(c.withManager ? &manager : nullptr, c.name, code, c.kinds,
                                                   c.extras, c.texts, nullptr, 0),
              c.result)
        << c.what;
    EXPECT_EQ(code, c.code) << c.what;
    ASSERT_EQ(manager.Count(), c.result == S_OK ? 1 : 0) << c.what;
    if (manager.Count() == 1) {
      const VELNotification& recorded = manager.Get(1);
      EXPECT_EQ(recorded.name, c.name);
      EXPECT_EQ(recorded.code, c.code);
      // Must stop the test on a mismatch, since the loop below indexes the recorded lists by the
      // expected size.
      ASSERT_EQ(recorded.texts.Size(), c.texts.Size());
      for (int i = 1; i <= c.texts.Size(); ++i) {
        EXPECT_EQ(recorded.kinds[i], c.kinds[i]);
        EXPECT_EQ(recorded.texts[i], c.texts[i]);
      }
    }
  }
}

TEST(VELErrorManager, NotificationsInOrderAndTheLastAsHtml) {
  VELErrorManager manager;
  EXPECT_EQ(manager.GetLastHTMLMessage(), "");
  int code = 0;
  PLMBatchErrorServices::SetErrorNotif(&manager, "First", code, ListOf({"LongHelp"}), ListOf({""}),
                                       ListOf({"first"}), nullptr, 0);
  // Each entry shows one rule: the first is only escaped; the second keeps its leading <BR> but
  // not the inner one; the third has a lower-case and an unfinished break, so both are text and it
  // follows without a break; the fourth keeps just the first of two. The name is escaped too, and
  // a <BR> is put after it.
  PLMBatchErrorServices::SetErrorNotif(
      &manager, "Objects<Not>Retrieved", code, ListOf({"LongHelp", "LongHelp", "LongHelp", "LongHelp"}),
      ListOf({"", "", "", ""}),
      ListOf({"1/2 <script>alert('x')</script> & \"q\"", "<BR>Not retrieved: C:\\a&b<BR>.model", "<br><BR",
              "<BR><BR>C:\\x.model"}),
      nullptr, 0);
  ASSERT_EQ(manager.Count(), 2);
  EXPECT_EQ(manager.Get(1).name, "First");
  EXPECT_EQ(manager.All()[1].name, "Objects<Not>Retrieved");
  // Only the break that begins an entry is markup: one inside a name, or after the first, is text.
  EXPECT_EQ(
      manager.GetLastHTMLMessage(),
      "Objects&lt;Not&gt;Retrieved<BR>1/2 &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"
      "<BR>Not retrieved: C:\\a&amp;b&lt;BR&gt;.model&lt;br&gt;&lt;BR<BR>&lt;BR&gt;C:\\x.model");
  manager.Clear();
  EXPECT_EQ(manager.Count(), 0);
  EXPECT_EQ(manager.GetLastHTMLMessage(), "");
}

TEST(VELErrorManagerDeathTest, GetOutOfRangeIsFatal) {
  VELErrorManager manager;
  // The manager is empty, so even 1, the first valid position, is out of range and must end the
  // process.
  EXPECT_DEATH(manager.Get(1), "");
}

}  // namespace
