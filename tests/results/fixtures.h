// The schema-2 result documents the results tests start from.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "result_json.h"

inline TResultDocument Fixture(const char* name) {
  const TResultRead read = ReadResultFile(QString(TALUVIC_RESULTS_FIXTURES "/") + name);
  EXPECT_TRUE(read.Document) << read.Error;
  return read.Document.value_or(TResultDocument{});
}
