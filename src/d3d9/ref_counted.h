// SPDX-License-Identifier: Apache-2.0
// The reference count of a layer object: the last Release deletes it.
#pragma once

#include <atomic>

#include "d3d9/d3d9_types.h"

template <typename Interface>
class RefCounted : public Interface {
 public:
  UINT AddRef() override { return ++references_; }
  UINT Release() override {
    const UINT left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

 private:
  std::atomic<UINT> references_{1};
};
