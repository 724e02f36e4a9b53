// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "adapter_facts_builder.h"
#include "d3d9/adapter_choice.h"

// A result names the adapter's kind as the adapter list does, and reads the name back.
TEST(AdapterFacts, EveryKindIsRecordedUnderTheNameTheAdapterListGivesIt) {
  for (const D3DADAPTERKIND kind :
       {D3DADAPTERKIND::Discrete, D3DADAPTERKIND::Integrated, D3DADAPTERKIND::Virtual,
        D3DADAPTERKIND::Processor, D3DADAPTERKIND::Cpu, D3DADAPTERKIND::Other}) {
    const TAdapterKind recorded = RecordedKind(kind);
    EXPECT_EQ(AdapterKindName(recorded), std::string(AdapterKindName(kind)));
    EXPECT_EQ(AdapterKindOf(AdapterKindName(recorded)), recorded);
  }
  EXPECT_EQ(AdapterKindOf("gpu"), std::nullopt);
}
