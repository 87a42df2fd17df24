#pragma once
// What tells one product of the suite from another to the shared plug-in
// layer: its parameter table, value strings, editor and version.

#include <cstdint>

#include "sequencer_engine.h"

struct KV_Parameter_Row {
  uint32_t id;
  uint32_t unit;  // AudioUnitParameterUnit
  float default_value;
  float min_value;
  float max_value;
};

struct KV_Value_Strings {
  const char* const* strings;  // by value, from 0
  unsigned count;
};

struct KV_Product_Description {
  const KV_Parameter_Row* parameters;  // in ID order, IDs 0 .. layout.parameter_count - 1
  const char* const* parameter_names;
  KV_Engine_Layout layout;
  // The strings of an indexed parameter; none (count 0) for every other ID.
  KV_Value_Strings (*value_strings)(unsigned id);
  const char* bundle_identifier;  // the product's own bundle, where its editor lives
  const char* view_factory;       // resource and class name of the editor's view factory
  uint32_t version;
};
