#pragma once
// Writes a product's shipped example preset: opens the component through the
// Audio Unit API, initializes it as a host saves it, applies the product's
// parameter settings and linear curves, and saves the class-info state as an
// XML .aupreset. Each product's tool holds only its own settings and curves.

#include <AudioToolbox/AudioToolbox.h>

#include <span>
#include <vector>

struct DemoSetting {
  AudioUnitParameterID id;
  float value;
};

// A linear sequence for slot `slot` (1-based): segment durations in beats and
// the levels at their ends, one more level than durations.
struct DemoCurve {
  unsigned slot;
  std::vector<float> durations, levels;
};

struct DemoPreset {
  const char* tool;     // the tool's name, for usage and error messages
  const char* product;  // the product's name, for error messages
  std::span<const DemoSetting> settings;
  std::span<const DemoCurve> curves;
};

// Runs the tool: `tool BUNDLE.component OUT.aupreset`. Record is the
// product's sequence record layout. Returns the process exit code.
template <class Record>
int write_demo_preset(const DemoPreset& preset, int argc, char** argv);
