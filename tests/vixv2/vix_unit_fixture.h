#pragma once
// The built VixV2 component opened through the Audio Unit API, as a host does.

#include "../support/component_unit.h"

inline constexpr char kVixV2ComponentPath[] = KV_VIXV2_COMPONENT_PATH;

using VixUnit = ComponentUnit<_KV_Vix_Bezier_Sequence, kVixV2ComponentPath>;
