#pragma once
// What tells one product of the suite from another to the shared plug-in
// layer: its parameter layout, editor and version.

#include <cstdint>

#include "parameter_layout.h"

struct KV_Product_Description {
  KV_Parameter_Layout layout;
  const char* bundle_identifier;  // the product's own bundle, where its editor lives
  const char* view_factory;       // resource and class name of the editor's view factory
  uint32_t version;
};
