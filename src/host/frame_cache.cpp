// SPDX-License-Identifier: Apache-2.0
#include "frame_cache.h"

void TFrameCache::Reset(int count) {
  FFrameNo.fill(std::nullopt);
  FCacheCount = count;
  FCachePos = 0;
}

TFrameCache::TLookup TFrameCache::Acquire(int32_t frameNo, int32_t firstNeeded,
                                          int32_t lastNeeded) {
  for (int slot = 0; slot < FCacheCount; ++slot) {
    if (FFrameNo[slot] == frameNo) {
      return {slot, false};
    }
  }
  // The pass needs at most FCacheCount frames and this one is not held, so at
  // least one slot holds nothing the pass needs.
  int slot = FCachePos;
  for (int tried = 0; tried < FCacheCount; ++tried) {
    const int candidate = (FCachePos + tried) % FCacheCount;
    const auto held = FFrameNo[candidate];
    if (!held || *held < firstNeeded || *held > lastNeeded) {
      slot = candidate;
      break;
    }
  }
  FFrameNo[slot] = frameNo;
  FCachePos = (slot + 1) % FCacheCount;
  return {slot, true};
}
