#pragma once
// What tells one editor bundle's factory and editor view from another's: the
// names under which its interface files know them, the texts it shows and
// logs, its interface file and background image. Each bundle defines
// kEditorDescription in its own namespace.
#include "widget_kit_namespace.h"

namespace KV_WIDGET_NAMESPACE {

struct EditorDescription {
  const char* factory_class;     // "DornViewFactory"
  const char* view_class;        // "DornView"
  const char* description;       // "Kavlorin: Dorn"
  const char* interface_file;    // "DornView"
  const char* failure_message;   // "Dorn: Fatal Error. Unable to load nib for view."
  const char* background_image;  // "Grey-ui-brushed"
};

extern const EditorDescription kEditorDescription;

}  // namespace KV_WIDGET_NAMESPACE
