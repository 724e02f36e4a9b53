// SPDX-License-Identifier: Apache-2.0
#include "seeded_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

constexpr TTextureSize kSize{30, 7};

// Each content is the same on every call; contents differ from one another almost
// everywhere, and each holds noise of many values within the amplitude around mid-scale.
TEST(SeededFrames, ContentsRepeatDifferAndStayNearMidScale) {
  for (const int32_t channels : {1, 2, 4}) {
    const reference::Frame first = SeededFrame(kSize, channels, 0);
    const reference::Frame second = SeededFrame(kSize, channels, 1);
    EXPECT_EQ(first.Samples, SeededFrame(kSize, channels, 0).Samples);
    ASSERT_EQ(first.Samples.size(), static_cast<size_t>(30 * 7 * channels));
    EXPECT_EQ(first.Channels, channels);
    size_t differing = 0;
    for (size_t i = 0; i < first.Samples.size(); ++i) {
      differing += first.Samples[i] != second.Samples[i] ? 1 : 0;
    }
    EXPECT_GT(differing, first.Samples.size() * 9 / 10) << channels;
    const auto [low, high] = std::minmax_element(first.Samples.begin(), first.Samples.end());
    EXPECT_EQ(*low, kSeededMidScale - kSeededAmplitude) << channels;
    EXPECT_EQ(*high, kSeededMidScale + kSeededAmplitude) << channels;
    EXPECT_GE(std::set<uint16_t>(first.Samples.begin(), first.Samples.end()).size(),
              2u * kSeededAmplitude);
  }
}

// A pass binds frames FrameNo - t .. FrameNo + t: distinct contents, each tagged with
// its frame number, negative ones too.
TEST(SeededFrames, APassBindsItsFramesContentsTagged) {
  std::vector<reference::Frame> contents;
  for (int32_t k = 0; k < 5; ++k) {
    contents.push_back(SeededFrame(kSize, 2, k));
  }
  EXPECT_EQ(ContentIndex(-2, 5), 3);
  EXPECT_EQ(ContentIndex(7, 5), 2);
  EXPECT_EQ(ContentIndex(0, 1), 0);
  const std::vector<reference::Frame> frames = PassFrames(contents, 0);
  ASSERT_EQ(frames.size(), 5u);
  for (int32_t k = -2; k <= 2; ++k) {
    const reference::Frame& frame = frames[k + 2];
    int32_t tag = 0;
    std::memcpy(&tag, frame.Samples.data(), sizeof(tag));
    EXPECT_EQ(tag, k);
    const reference::Frame& content = contents[ContentIndex(k, 5)];
    EXPECT_TRUE(
        std::equal(frame.Samples.begin() + 2, frame.Samples.end(), content.Samples.begin() + 2))
        << k;
  }
}

}  // namespace
