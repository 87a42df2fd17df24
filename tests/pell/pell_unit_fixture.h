#pragma once
// The built Pell component opened through the Audio Unit API, as a host does.

#include "../support/component_unit.h"

inline constexpr char kPellComponentPath[] = KV_PELL_COMPONENT_PATH;

using PellUnit = ComponentUnit<_KV_Pell_Bezier_Sequence, kPellComponentPath>;
