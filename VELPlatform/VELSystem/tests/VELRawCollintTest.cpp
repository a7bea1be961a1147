/*
 * Checks that the integer list counts positions from 1, can be written through operator[], is
 * empty after RemoveAll, and ends the process on a position outside its range, for reading and
 * writing alike.
 */
#include "VELDeathTestPatterns.h"
#include "VELRawCollint.h"

#include <gtest/gtest.h>

namespace {

TEST(VELRawCollint, IsIndexedFromOne) {
  VELRawCollint list;
  list.Append(10);
  list.Append(20);
  ASSERT_EQ(list.Size(), 2);
  EXPECT_EQ(list[1], 10);
  list[2] = 25;
  EXPECT_EQ(static_cast<const VELRawCollint&>(list)[2], 25);
  list.RemoveAll();
  EXPECT_EQ(list.Size(), 0);
}

TEST(VELRawCollintDeathTest, IndexOutOfRangeIsFatal) {
  VELRawCollint list;
  list.Append(1);
  const VELRawCollint& view = list;
  EXPECT_DEATH(view[0], "Fatal error: .*index.* at .*:" VEL_DEATH_DIGITS);
  EXPECT_DEATH(list[2] = 0, "Fatal error: .*index");
}

}  // namespace
