#pragma once
// The built Dorn component opened through the Audio Unit API, as a host does.

#include "../support/component_unit.h"

inline constexpr char kDornComponentPath[] = KV_DORN_COMPONENT_PATH;

using DornUnit = ComponentUnit<_KV_Dorn_Bezier_Sequence, kDornComponentPath>;
