// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QComboBox>
#include <vector>

#include "d3d9/d3d9.h"

// The adapter list: every adapter by name with the kind of processor it is, in adapter
// order, so an item's index is its adapter number.
class TAdapterChooser : public QComboBox {
 public:
  TAdapterChooser(std::vector<D3DADAPTER_IDENTIFIER9> adapters, QWidget* parent = nullptr);

  UINT Adapter() const { return static_cast<UINT>(currentIndex()); }
  const D3DADAPTER_IDENTIFIER9& Identifier() const { return FAdapters[Adapter()]; }
  // The adapter with this UUID, or none.
  int IndexOf(const QString& uuid) const;

 private:
  std::vector<D3DADAPTER_IDENTIFIER9> FAdapters;
};

// "discrete GPU", "integrated GPU", ..., "CPU device", "CPU Vulkan implementation".
QString AdapterKindText(D3DADAPTERKIND kind);
