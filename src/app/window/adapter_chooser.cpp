// SPDX-License-Identifier: Apache-2.0
#include "adapter_chooser.h"

#include "d3d9/adapter_choice.h"

// Adds one item per adapter in vector order and keeps the vector, so an index finds both an item
// and its identifier. The UUID is stored as the item's tooltip, which IndexOf searches. With no
// adapters the index is -1, and callers must then not ask for Adapter or Identifier.
TAdapterChooser::TAdapterChooser(std::vector<D3DADAPTER_IDENTIFIER9> adapters, QWidget* parent)
    : QComboBox(parent), FAdapters(std::move(adapters)) {
  for (const D3DADAPTER_IDENTIFIER9& adapter : FAdapters) {
    addItem(QString::fromStdString(adapter.Description) + " (" + AdapterKindText(adapter.Kind) +
            ")");
    setItemData(count() - 1, QString::fromStdString(FormatUuid(adapter.DeviceIdentifier)),
                Qt::ToolTipRole);
  }
  setCurrentIndex(FAdapters.empty() ? -1 : static_cast<int>(D3DADAPTER_DEFAULT));
}

// Gives -1 when no item carries the UUID, for findData does.
int TAdapterChooser::IndexOf(const QString& uuid) const {
  return findData(uuid, Qt::ToolTipRole);
}

QString AdapterKindText(D3DADAPTERKIND kind) {
  switch (kind) {
    case D3DADAPTERKIND::Discrete:
      return "discrete GPU";
    case D3DADAPTERKIND::Integrated:
      return "integrated GPU";
    case D3DADAPTERKIND::Virtual:
      return "virtual GPU";
    case D3DADAPTERKIND::Processor:
      return "CPU device";
    case D3DADAPTERKIND::Cpu:
      return "CPU Vulkan implementation";
    case D3DADAPTERKIND::Other:
      break;
  }
  return "other device";
}
