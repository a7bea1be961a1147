/*
 * Exercises the string list: positions counted from 1, appending, removing, searching with Locate,
 * and copies that share a buffer until one of them changes. The second half uses RecordingIndex, a
 * lookup structure that the list builds on the first GetIndex call, tells about appends, and drops
 * on other changes. Its static build counter shows whether an index was reused or rebuilt, so the
 * fixture for those tests resets it first. Out-of-range positions must end the process, which the
 * death tests check.
 */
#include "VELDeathTestPatterns.h"
#include "VELListValVELUnicodeString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

VELListValVELUnicodeString MakeList(std::initializer_list<const char*> iValues) {
  VELListValVELUnicodeString list;
  for (const char* value : iValues) list.Append(value);
  return list;
}

// Takes the list by const reference so that reading goes through the const operator[]. Writing
// through the other overload drops the indexes, which would disturb what the tests observe.
std::vector<std::string> Contents(const VELListValVELUnicodeString& iList) {
  std::vector<std::string> out;
  for (int i = 1; i <= iList.Size(); ++i) out.push_back(iList[i].ToUtf8());
  return out;
}

// An index that records how it was built and what it was told, to check when the list keeps, shares and
// drops its indexes.
struct RecordingIndex : VELListIndex {
  static constexpr const char* kName = "test.RecordingIndex";
  // Counts constructions across the indexes of different lists, so a test that reads it has to
  // start from 0.
  static inline int built = 0;

  // Takes in the entries already present, while OnAppend adds the later ones. Together they must
  // leave seen equal to the list, in order and with positions from 1.
  explicit RecordingIndex(const VELListValVELUnicodeString& iList) {
    ++built;
    for (int i = 1; i <= iList.Size(); ++i) seen.emplace_back(iList[i].ToUtf8(), i);
  }
  void OnAppend(const VELUnicodeString& iValue, int iPosition) override {
    seen.emplace_back(iValue.ToUtf8(), iPosition);
  }
  std::vector<std::pair<std::string, int>> seen;
};

class VELListIndexTest : public testing::Test {
 protected:
  void SetUp() override { RecordingIndex::built = 0; }
};

TEST(VELListValVELUnicodeString, IsIndexedFromOne) {
  VELListValVELUnicodeString list = MakeList({"a", "b", "c"});
  ASSERT_EQ(list.Size(), 3);
  const VELListValVELUnicodeString& view = list;
  EXPECT_EQ(view[1], "a");
  EXPECT_EQ(view[3], "c");
  list[2] = "B";
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "B", "c"}));
  EXPECT_EQ(VELListValVELUnicodeString().Size(), 0);
}

TEST(VELListValVELUnicodeString, AppendsListsIncludingItself) {
  VELListValVELUnicodeString list = MakeList({"a", "b"});
  list.Append(MakeList({"c"}));
  list.Append(VELListValVELUnicodeString());
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "b", "c"}));
  // Appending a list to itself must add the three entries it had at the call, not keep going over
  // the ones just added.
  list.Append(list);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
  // The cast selects the const operator[], so the value comes straight from the list that is about
  // to grow.
  list.Append(static_cast<const VELListValVELUnicodeString&>(list)[1]);  // an entry of the list itself
  EXPECT_EQ(list.Size(), 7);
  EXPECT_EQ(list[7], "a");
}

TEST(VELListValVELUnicodeString, RemovesPositionsAndEverything) {
  VELListValVELUnicodeString list = MakeList({"a", "b", "c"});
  // The result tells whether an entry was removed: positions 0 and 4 lie outside 1 to 3 and give 0
  // without changing the list.
  EXPECT_EQ(list.RemovePosition(0), 0);
  EXPECT_EQ(list.RemovePosition(4), 0);
  EXPECT_EQ(list.RemovePosition(2), 1);
  EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "c"}));
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    VELListValVELUnicodeString emptied = MakeList({"x", "y"});
    // Searching before the removal gives the list a remembered position 2 for "y". If RemoveAll
    // left that behind, the searches below would return it instead of 0 and then 1.
    EXPECT_EQ(emptied.Locate("y"), 2);
    emptied.RemoveAll(mode);
    EXPECT_EQ(emptied.Size(), 0);
    EXPECT_EQ(emptied.Locate("y"), 0);
    emptied.Append("y");
    EXPECT_EQ(emptied.Locate("y"), 1);
  }
}

TEST(VELListValVELUnicodeString, CopiesAreIndependent) {
  struct Change {
    const char* what;
    std::function<void(VELListValVELUnicodeString&)> apply;
  };
  const Change changes[] = {
      {"write through operator[]", [](VELListValVELUnicodeString& l) { l[1] = "changed"; }},
      {"append", [](VELListValVELUnicodeString& l) { l.Append("d"); }},
      {"append a list",
       [](VELListValVELUnicodeString& l) {
         l.Append(MakeList({"d", "e"}));
       }},
      {"remove a position", [](VELListValVELUnicodeString& l) { l.RemovePosition(1); }},
      {"remove all", [](VELListValVELUnicodeString& l) { l.RemoveAll(1); }},
      {"remove all, keeping memory", [](VELListValVELUnicodeString& l) { l.RemoveAll(0); }},
      {"assign another list", [](VELListValVELUnicodeString& l) { l = MakeList({"z"}); }},
  };
  const std::vector<std::string> original{"a", "b", "c"};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Change the copy: the original keeps its entries.
    VELListValVELUnicodeString list = MakeList({"a", "b", "c"});
    VELListValVELUnicodeString copy(list);
    change.apply(copy);
    EXPECT_EQ(Contents(list), original);
    // Confirms that the change really took effect; otherwise a change that did nothing would pass
    // the check on the original.
    EXPECT_NE(Contents(copy), original);
    // Change the original: the copy keeps its entries.
    VELListValVELUnicodeString other = list;
    change.apply(list);
    EXPECT_EQ(Contents(other), original);
  }
  VELListValVELUnicodeString source = MakeList({"a"});
  VELListValVELUnicodeString moved(std::move(source));
  EXPECT_EQ(Contents(moved), std::vector<std::string>{"a"});
  source.Append("again");  // a moved-from list is usable as an empty one
  EXPECT_EQ(Contents(source), std::vector<std::string>{"again"});
}

TEST(VELListValVELUnicodeString, LocateFindsFirstPositionFromIFrom) {
  const VELListValVELUnicodeString list = MakeList({"a", "b", "a", "c", "a"});
  struct Case {
    const char* value;
    int from, expected;
  };
  // The start position is itself searched, so "a" from 3 gives 3 and from 4 gives 5. A start below
  // 1 counts as 1, one past the end finds nothing, and the comparison is case sensitive.
  const Case cases[] = {
      {"a", 1, 1},  {"a", 2, 3}, {"a", 3, 3}, {"a", 4, 5}, {"a", 6, 0}, {"a", 0, 1},
      {"a", -7, 1}, {"c", 1, 4}, {"c", 5, 0}, {"A", 1, 0}, {"", 1, 0},  {"z", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " from " << c.from);
    EXPECT_EQ(list.Locate(c.value, c.from), c.expected);
  }
  EXPECT_EQ(VELListValVELUnicodeString().Locate("a", 0), 0);  // a list that never held a buffer
}

TEST(VELListValVELUnicodeString, LocateStaysRightWhileTheListChanges) {
  VELListValVELUnicodeString list;
  for (int i = 1; i <= 2000; ++i) {
    const VELUnicodeString name(std::to_string(i % 700));  // values repeat from position 701 on
    // Gives 0 up to position 700, since the values 1 to 699 and then 0 are all new. At position
    // 701 the value is 1 again, so the answer is 1.
    const int firstSeen = list.Locate(name);
    list.Append(name);
    ASSERT_EQ(list.Locate(name), firstSeen ? firstSeen : i);
    // Starting at the newest entry must find that entry, and starting one past it must find
    // nothing, even when earlier duplicates exist.
    ASSERT_EQ(list.Locate(name, i), i);
    ASSERT_EQ(list.Locate(name, i + 1), 0);
  }
  // "5" stands at 5, 705 and 1405, so a search from 6 has to skip the first.
  EXPECT_EQ(list.Locate("5", 6), 705);
  // A copy appended to separately has its own answers; the original's are unchanged.
  VELListValVELUnicodeString copy = list;
  copy.Append("new");
  EXPECT_EQ(copy.Locate("new"), 2001);
  EXPECT_EQ(list.Locate("new"), 0);
  // Changes other than Append rebuild the positions.
  list.RemovePosition(1);
  EXPECT_EQ(list.Locate("2"), 1);
  list[1] = "moved";
  EXPECT_EQ(list.Locate("moved"), 1);
  EXPECT_EQ(list.Locate("2"), 701);
}

TEST_F(VELListIndexTest, AnIndexIsBuiltOnceAndFollowsAppends) {
  VELListValVELUnicodeString list = MakeList({"a", "b"});
  const RecordingIndex& index = list.GetIndex<RecordingIndex>();
  // Comparing addresses shows that the second request returns the same object and not an equal
  // one.
  EXPECT_EQ(&list.GetIndex<RecordingIndex>(), &index);
  list.Append("c");
  list.Append(MakeList({"d"}));
  EXPECT_EQ(RecordingIndex::built, 1);
  using Seen = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(index.seen, (Seen{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}));
  // A copy shares the buffer and so the index.
  const VELListValVELUnicodeString copy = list;
  EXPECT_EQ(&copy.GetIndex<RecordingIndex>(), &index);
  EXPECT_EQ(RecordingIndex::built, 1);
}

TEST_F(VELListIndexTest, ChangesOtherThanAppendDropTheIndex) {
  struct Change {
    const char* what;
    std::function<void(VELListValVELUnicodeString&)> apply;
  };
  const Change changes[] = {
      {"remove a position", [](VELListValVELUnicodeString& l) { l.RemovePosition(1); }},
      {"write through operator[]", [](VELListValVELUnicodeString& l) { l[1] = "x"; }},
      {"remove all", [](VELListValVELUnicodeString& l) { l.RemoveAll(0); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    RecordingIndex::built = 0;
    VELListValVELUnicodeString list = MakeList({"a", "b"});
    // The result is ignored because the call is needed just to have an index for the change to
    // drop.
    list.GetIndex<RecordingIndex>();
    change.apply(list);
    const RecordingIndex& rebuilt = list.GetIndex<RecordingIndex>();
    // One build comes from the call before the change and one from the call after it. A count of 1
    // would mean that a stale index had survived.
    EXPECT_EQ(RecordingIndex::built, 2);
    EXPECT_EQ(static_cast<int>(rebuilt.seen.size()), list.Size());
  }
}

TEST_F(VELListIndexTest, ACopyThatChangesLeavesTheSharedIndexAlone) {
  VELListValVELUnicodeString list = MakeList({"a"});
  const RecordingIndex& index = list.GetIndex<RecordingIndex>();
  VELListValVELUnicodeString copy = list;
  // The append has to separate the copy from the shared buffer first. Telling the shared index
  // about it would give the original an entry it does not hold.
  copy.Append("only in the copy");
  EXPECT_EQ(index.seen.size(), 1u);
  EXPECT_EQ(copy.GetIndex<RecordingIndex>().seen.size(), 2u);
  // The copy could not go on using the shared index, so it built a second one with both entries.
  EXPECT_EQ(RecordingIndex::built, 2);
}

TEST(VELListValVELUnicodeStringDeathTest, IndexOutOfRangeIsFatal) {
  VELListValVELUnicodeString list = MakeList({"a"});
  const VELListValVELUnicodeString& view = list;
  EXPECT_DEATH(view[0], "Fatal error: .*index.* at .*:" VEL_DEATH_DIGITS);
  EXPECT_DEATH(view[2], "Fatal error: .*index");
  EXPECT_DEATH(list[0] = "x", "Fatal error: .*index");
  EXPECT_DEATH(VELListValVELUnicodeString()[1], "Fatal error: .*index");
}

}  // namespace
