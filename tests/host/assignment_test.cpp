// --set NAME_OR_ID=VALUE resolved against an effect's parameters, and the tail length.
#include "host_error.h"
#include "offline_render.h"
#include "parameter_assignment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvhost;

namespace {

std::vector<ParameterDescription> parameters() {
  ParameterDescription gain;
  gain.id = 0;
  gain.name = "Output Level";
  gain.unit = kAudioUnitParameterUnit_LinearGain;
  gain.max = 1.0f;
  ParameterDescription type;
  type.id = 53;
  type.name = "Sequence 1 Type";
  type.unit = kAudioUnitParameterUnit_Indexed;
  type.max = 2.0f;
  type.value_strings = {"Off", "Level", "Curve"};
  ParameterDescription stages;
  stages.id = 9;
  stages.name = "53";  // a name that looks like another parameter's ID wins over the ID
  stages.unit = kAudioUnitParameterUnit_Indexed;
  stages.max = 3.0f;
  stages.value_strings = {"1", "2", "3", "4"};
  return {gain, type, stages};
}

}  // namespace

TEST(ParameterAssignment, ByNameByIdAndByValueString) {
  struct Case {
    const char* text;
    AudioUnitParameterID id;
    float value;
  };
  const Case cases[] = {
      {"Output Level=0.25", 0, 0.25f},
      {"0=1", 0, 1.0f},
      {"Sequence 1 Type=Curve", 53, 2.0f},
      {"Sequence 1 Type=1", 53, 1.0f},
      {"53=2", 9, 1.0f},  // "53" names parameter 9, and its string "2" is value 1
      {"9=4", 9, 3.0f},   // a value string wins over the number it looks like
      // Blanks around the name and the value do not count, on either side.
      {" 0 = 0.5", 0, 0.5f},
      {"0=0.5 ", 0, 0.5f},
      {"Sequence 1 Type=\tCurve ", 53, 2.0f},
      {"0=.5", 0, 0.5f},
      {"0=1e-999", 0, 0.0f},  // underflows to 0
      {"0=-0", 0, 0.0f},
  };
  for (const auto& c : cases) {
    const auto assignment = resolve_assignment(c.text, parameters());
    EXPECT_EQ(assignment.id, c.id) << c.text;
    EXPECT_EQ(assignment.value, c.value) << c.text;
  }
}

TEST(ParameterAssignment, RefusesUnknownNamesAndValuesWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"Volume=1", "unknown parameter 'Volume'"},
      {"output level=1", "unknown parameter"},
      {"4=1", "unknown parameter '4'"},
      {"99999999999999999999=1", "unknown parameter"},
      {"Sequence 1 Type=curve", "not a value of Sequence 1 Type (\"Off\", \"Level\", \"Curve\")"},
      {"Sequence 1 Type=3", "takes 0 to 2"},
      {"Sequence 1 Type=1.5", "whole numbers"},
      {"Output Level=1.5", "takes 0 to 1"},
      {"Output Level=loud", "needs a number"},
      {"Output Level=nan", "needs a number"},
      {"Output Level=", "needs a number"},
      {"0=0x1", "needs a number"},  // decimal only, as IDs are
      {"0=0x1p-2", "needs a number"},
      {"0=inf", "needs a number"},
      {"0=1e999", "needs a number"},  // beyond a double
      {"0=1e39", "takes 0 to 1"},     // a double, but beyond a float
      {"0=1 1", "needs a number"},
      {"0x0=1", "unknown parameter '0x0'"},
      {"Output Level", "NAME_OR_ID=VALUE"},
  };
  for (const auto& c : cases) {
    try {
      resolve_assignment(c.text, parameters());
      ADD_FAILURE() << c.text << " accepted";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
  }
}

TEST(TailFrames, TheTailRoundedUpToOneFrame) {
  EXPECT_EQ(tail_frames(0.001, 44100.0), 45u);  // 44.1 frames
  EXPECT_EQ(tail_frames(1.0, 48000.0), 48000u);
  EXPECT_EQ(tail_frames(0.07, 44100.0), 3087u);  // whole, though 0.07 × 44100 rounds a hair above
  EXPECT_EQ(tail_frames(1e-9, 44100.0), 1u);     // any tail at all is a frame
  EXPECT_EQ(tail_frames(0.0, 44100.0), 0u);
  EXPECT_EQ(tail_frames(-1.0, 44100.0), 0u);
  EXPECT_EQ(tail_frames(std::nan(""), 44100.0), 0u);
  EXPECT_EQ(tail_frames(1e30, 1000.0), 60000u);  // capped at 60 s
}
