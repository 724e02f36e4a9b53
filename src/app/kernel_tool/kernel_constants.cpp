/*
 * Fills the float and integer registers for one run from the input size in texels and the filter
 * parameters. The family picks one of two layouts, a short one or one that starts with a table of
 * texel offsets. Components that a layout does not set stay zero, and the register counts are set
 * to match the layout.
 */
#include "app/kernel_tool/kernel_constants.h"

namespace {

// Each quotient is formed from the integers and rounded once.
float Ratio(int numerator, int denominator) {
  return static_cast<float>(numerator) / static_cast<float>(denominator);
}

}  // namespace

KernelConstants MakeKernelConstants(reference::Family family, int inputWidth, int inputHeight,
                                    const reference::Parameters& parameters) {
  KernelConstants constants;
  auto c = [&](int index) { return &constants.Float[4 * static_cast<std::size_t>(index)]; };
  const int r = parameters.SpaceRadius;
  if (!reference::UsesDeltaRegisters(family)) {
    c(0)[0] = Ratio(1, inputWidth);
    c(0)[1] = Ratio(1, inputHeight);
    c(1)[0] = static_cast<float>(r);
    c(2)[0] = parameters.H2;
    c(3)[0] = parameters.Offset;
    constants.Integer[0] = 2 * r + 1;
    constants.FloatRegisters = 4;
    constants.IntegerRegisters = 1;
    return constants;
  }
  // Rows j and columns k go in row order: (k, j) = (-1, -1) is c0, (0, 0) is c4 and (1, 2) is c11.
  for (int j = -1; j <= 2; ++j) {
    for (int k = -1; k <= 1; ++k) {
      float* delta = c(3 * (j + 1) + (k + 1));
      delta[0] = Ratio(k, inputWidth);
      delta[1] = Ratio(j, inputHeight);
    }
  }
  c(12)[0] = Ratio(1, inputWidth);
  c(12)[1] = Ratio(1, inputHeight);
  const int wholeColumns = r / 2;  // whole texel columns of a window half-width of r samples
  c(13)[0] = static_cast<float>(wholeColumns);
  c(13)[1] = static_cast<float>(r);
  c(14)[0] = parameters.H2;
  c(15)[0] = parameters.Offset;
  constants.Integer[0] = 2 * r + 1;
  constants.Integer[4] = r;
  constants.FloatRegisters = 16;
  constants.IntegerRegisters = 2;
  return constants;
}
