/*
 * Checks that the component allocator hands out writable blocks, refuses oversized requests with
 * null, and can be told to refuse chosen allocations. The refusal plan set by
 * VELComponentAllocatorFailAfter stays in force across calls, so the fixture clears it after each
 * test, and Refusals records its effect one allocation at a time.
 */
#include "VELComponentAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class VELComponentAllocatorTest : public testing::Test {
 protected:
  void TearDown() override { VELComponentAllocatorFailAfter(0, 0); }

  // Allocates iCount blocks and answers which of them were refused; frees them all.
  static std::vector<bool> Refusals(int iCount) {
    std::vector<bool> refused;
    for (int i = 0; i < iCount; ++i) {
      void* block = VELComponentAllocate(16);
      refused.push_back(block == nullptr);
      VELComponentFree(block);
    }
    return refused;
  }
};

TEST_F(VELComponentAllocatorTest, GivesUsableBlocks) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4096}}) {
    void* block = VELComponentAllocate(size);
    ASSERT_NE(block, nullptr) << size;
    std::memset(block, 0xAB, size);
    VELComponentFree(block);
  }
  VELComponentFree(nullptr);
}

TEST_F(VELComponentAllocatorTest, RefusesAbsurdSizes) {
  EXPECT_EQ(VELComponentAllocate((std::size_t{1} << 30) + 1), nullptr);
  EXPECT_EQ(VELComponentAllocate(static_cast<std::size_t>(-1)), nullptr);
}

TEST_F(VELComponentAllocatorTest, SeamFailsThePlannedAllocations) {
  struct Case {
    int skip, count;
    std::vector<bool> refused;
  };
  // With skip 2 and count 1 the first two allocations succeed, the third is refused and the fourth
  // succeeds again. A negative skip such as -3 acts as 0.
  const Case cases[] = {
      {0, 1, {true, false, false}},
      {2, 1, {false, false, true, false}},
      {1, 2, {false, true, true, false}},
      {0, 0, {false, false}},
      {-3, 1, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skip << "," << c.count);
    VELComponentAllocatorFailAfter(c.skip, c.count);
    EXPECT_EQ(Refusals(static_cast<int>(c.refused.size())), c.refused);
  }
  // The cancelled plan would have refused the sixth allocation, so seven attempts reach past it.
  VELComponentAllocatorFailAfter(5, 1);
  VELComponentAllocatorFailAfter(0, 0);  // cancels the plan
  EXPECT_EQ(Refusals(7), std::vector<bool>(7, false));
}

}  // namespace
