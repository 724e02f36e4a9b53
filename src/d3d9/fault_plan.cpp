// SPDX-License-Identifier: Apache-2.0
#include "d3d9/fault_plan.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "d3d9/result_text.h"

namespace {

// Turns a text of the form call:n:code into a planned failure, or into nothing when a part is not
// understood. The text is cut at its first two colons, then the call is looked up in kCalls and
// the code in kCodes, so only what these tables list can be asked for. Names must match exactly,
// case included.
constexpr std::pair<std::string_view, D3DCALL> kCalls[] = {
    {"CreateTexture", D3DCALL::CreateTexture},
    {"BeginScene", D3DCALL::BeginScene},
    {"SetTexture", D3DCALL::SetTexture},
    {"DrawPrimitive", D3DCALL::DrawPrimitive},
    {"UpdateSurface", D3DCALL::UpdateSurface},
    {"GetRenderTargetData", D3DCALL::GetRenderTargetData},
    {"LockRect", D3DCALL::LockRect},
    {"PrepareDraw", D3DCALL::PrepareDraw},
};

// The names come from D3DResultName, so a code added here needs a case there; without one it would
// answer to "UnknownError".
constexpr HRESULT kCodes[] = {E_OUTOFMEMORY,       D3DERR_OUTOFVIDEOMEMORY,
                              D3DERR_NOTAVAILABLE, D3DERR_INVALIDCALL,
                              D3DERR_DEVICELOST,   D3DERR_DRIVERINTERNALERROR};

}  // namespace

std::optional<PlannedFault> ParsePlannedFault(std::string_view text) {
  const size_t first = text.find(':');
  // Without a first colon this search starts at npos and finds nothing, so one test covers both
  // missing colons. "DrawPrimitive:5:D3DERR_DEVICELOST" gives 13 and 15.
  const size_t second = text.find(':', first == std::string_view::npos ? first : first + 1);
  if (second == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view call = text.substr(0, first);
  const std::string_view nth = text.substr(first + 1, second - first - 1);
  const std::string_view code = text.substr(second + 1);
  PlannedFault fault{};
  const auto [end, error] = std::from_chars(nth.data(), nth.data() + nth.size(), fault.Nth);
  // "5x" parses as 5, and only the end test refuses it. 0 is refused because FaultPlan takes it as
  // nothing planned.
  if (error != std::errc() || end != nth.data() + nth.size() || fault.Nth == 0) {
    return std::nullopt;
  }
  const auto* named = std::find_if(std::begin(kCalls), std::end(kCalls),
                                   [&](const auto& entry) { return entry.first == call; });
  const auto* coded = std::find_if(std::begin(kCodes), std::end(kCodes),
                                   [&](HRESULT value) { return D3DResultName(value) == code; });
  if (named == std::end(kCalls) || coded == std::end(kCodes)) {
    return std::nullopt;
  }
  fault.Call = named->second;
  fault.Code = *coded;
  return fault;
}
