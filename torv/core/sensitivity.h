// First-order sensitivities of the production rate and of the value of production: to the
// processing time and the work per operation at each station, and to the product mix. Built on
// each station's LengthIncrement (its elasticity of the production rate); no network is re-solved.
#pragma once

#include <array>
#include <cstdint>

#include "core/model.h"
#include "core/network.h"

namespace torv {

struct StationSensitivity {
  int32_t Station = 0;
  float MinuteRateChange = 0;   // one minute less processing time: items per hour
  float MinutePercent = 0;
  float PercentRateChange = 0;  // one percent less processing time
  double PercentPercent = 0;    // the LengthIncrement itself
  float UtilRateChange = 0;     // one minute less work per operation
  float UtilPercent = 0;
};

struct ProductSensitivity {
  float RateChange = 0;  // items per hour, for 0.01 less of this type in the mix
  float Percent = 0;
  double ValueChange = 0;  // value of production per hour
  float ValuePercent = 0;
  bool ValuePercentDefined = false;  // false when the total value is 0
};

struct SensitivityTables {
  int32_t StationRowCount = 0;
  std::array<StationSensitivity, MaxStations> Stations{};  // stations with work, in order
  std::array<ProductSensitivity, MaxProductTypes + 1> Products{};  // 1..P
};

// REQUIRES: system measures and every station's LengthIncrement computed.
void ComputeSensitivity(const Model& m, SensitivityTables& tables);

}  // namespace torv
