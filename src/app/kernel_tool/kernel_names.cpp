#include "app/kernel_tool/kernel_names.h"

std::optional<KernelName> ParseKernelName(std::string_view name) {
  using reference::Family;
  struct Pattern {
    std::string_view Prefix;
    Family Which;
    KernelName::Radii Radii;
    int LargestT;
  };
  const Pattern patterns[] = {
      {"PS1T", Family::Test1, KernelName::Radii::Any, 2},
      {"PS2T", Family::Test2, KernelName::Radii::Any, 2},
      {"PS3T", Family::Test3, KernelName::Radii::Any, 2},
      {"PS4EVENT", Family::Test4, KernelName::Radii::Even, 3},
      {"PS4ODDT", Family::Test4, KernelName::Radii::Odd, 3},
  };
  for (const Pattern& p : patterns) {
    if (name.size() == p.Prefix.size() + 1 && name.starts_with(p.Prefix)) {
      int t = name.back() - '0';
      if (t >= 0 && t <= p.LargestT) {
        return KernelName{p.Which, t, p.Radii};
      }
    }
  }
  return std::nullopt;
}

bool ServesSpatialRadius(const KernelName& kernel, int r) {
  switch (kernel.SpatialRadii) {
    case KernelName::Radii::Even:
      return r % 2 == 0;
    case KernelName::Radii::Odd:
      return r % 2 == 1;
    case KernelName::Radii::Any:
      return true;
  }
  return false;
}
