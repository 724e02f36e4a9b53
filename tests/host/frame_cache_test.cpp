// SPDX-License-Identifier: Apache-2.0
#include "frame_cache.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Plays the passes of a run as the frame pass makes them: two samples whose
// frame counter starts at 0, stage t + k asking for frame FrameNo + k.
TEST(FrameCache, EveryPassBindsConsecutiveDistinctFramesAndUploadsOneOnceFull) {
  for (int t = 0; t <= 2; ++t) {
    TFrameCache cache;
    cache.Reset(2 * t + 1);
    for (int sample = 0; sample < 2; ++sample) {
      for (int32_t frameNo = 0; frameNo < 12; ++frameNo) {
        std::set<int> slots;
        int uploads = 0;
        for (int32_t k = -t; k <= t; ++k) {
          const auto lookup = cache.Acquire(frameNo + k, frameNo - t, frameNo + t);
          ASSERT_LT(lookup.Slot, 2 * t + 1);
          EXPECT_EQ(cache.FrameInSlot(lookup.Slot), frameNo + k);
          slots.insert(lookup.Slot);
          uploads += lookup.Upload;
        }
        EXPECT_EQ(slots.size(), static_cast<size_t>(2 * t + 1)) << "t " << t;
        // A full window at the start of a sample, then one new frame per pass.
        EXPECT_EQ(uploads, frameNo == 0 ? 2 * t + 1 : 1) << "t " << t << " frame " << frameNo;
      }
    }
    for (int slot = 2 * t + 1; slot < TFrameCache::kSlots; ++slot) {
      EXPECT_FALSE(cache.FrameInSlot(slot));
    }
  }
}

TEST(FrameCache, AnEmptySlotIsNotFrameMinusOne) {
  TFrameCache cache;
  cache.Reset(3);
  EXPECT_TRUE(cache.Acquire(-1, -2, 0).Upload);
  EXPECT_FALSE(cache.Acquire(-1, -2, 0).Upload);
}

TEST(FrameCache, AMissNeverReplacesAFrameBoundEarlierInThePass) {
  TFrameCache cache;
  cache.Reset(3);
  // Slots hold -1, 5, 6 and the rotation points back at slot 0.
  cache.Acquire(-1, -1, -1);
  cache.Acquire(5, 5, 5);
  cache.Acquire(6, 6, 6);
  // A pass binding -1, 0, 1: frame -1 is found in slot 0, which the misses
  // that follow must leave alone although the rotation points at it.
  const auto first = cache.Acquire(-1, -1, 1);
  const auto second = cache.Acquire(0, -1, 1);
  const auto third = cache.Acquire(1, -1, 1);
  EXPECT_EQ(first.Slot, 0);
  EXPECT_FALSE(first.Upload);
  EXPECT_NE(second.Slot, 0);
  EXPECT_NE(third.Slot, 0);
  EXPECT_NE(second.Slot, third.Slot);
  EXPECT_EQ(cache.FrameInSlot(0), -1);
}

}  // namespace
