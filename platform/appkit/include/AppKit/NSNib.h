#pragma once
// Interface files: JSON that names the objects to create (by class, with
// frames and properties), their subviews, their outlets and actions by name,
// and the outlets of the file's owner.
//
// {
//   "format": "kv-interface", "version": 1,
//   "owner": { "class": "MyFactory", "outlets": { "view": "main" } },
//   "objects": [
//     { "id": "main", "class": "MyView", "frame": [0, 0, 400, 300],
//       "outlets": { "controller": "ctl" },
//       "subviews": [
//         { "id": "tempo", "class": "NSTextField", "frame": [10, 10, 60, 20],
//           "formatter": { "minimum": 20, "maximum": 400, "maximumFractionDigits": 1 },
//           "floatValue": 120, "target": "ctl", "action": "tempo_changed:" } ] },
//     { "id": "ctl", "class": "MyController", "outlets": { "tempo_field": "tempo" } } ] }
//
// "owner" names the file's owner wherever an object id is expected, null an
// empty outlet. Each class's registry entry carries the properties it reads
// (NSClassRegistry.h); the standard classes read: every view "frame", "hidden", "tag"; controls
// "enabled", "formatter", "stringValue", "floatValue", "alignment" ("left",
// "center", "right"), "fontSize", "target", "action"; text fields "editable",
// "bordered", "drawsBackground", "textColor", "backgroundColor" ([r, g, b, a]);
// buttons "title", "buttonType" ("push", "checkbox", "radio", "toggle"),
// "state", "image" (an image resource of the bundle); pop-up buttons "items",
// "selectedIndex"; matrices "rows", "columns", "titles" (row by row),
// "selectedColumn", "selectedRow"; image views "image"; windows "contentRect",
// "styleMask" (list of "titled", "closable", "miniaturizable", "resizable"),
// "title", "backgroundColor", "opaque", "hasShadow", "level", "contentView".
// Standard outlets: views "nextKeyView", windows "delegate" and
// "initialFirstResponder", window controllers "window".
//
// Every object the file made gets awakeFromNib once all outlets and actions
// are connected. A file that is missing, malformed, or names an unknown
// class, outlet, action or object fails as a whole: no outlet of the owner is
// touched and no object the file created survives.
#include <Foundation/NSBundle.h>
#include <string>
#include <vector>

class NSNib {
 public:
  // Loads JSON text as if it were an interface file of the bundle.
  static bool instantiate(const std::string& text, NSBundle& bundle, NSObject* owner,
                          std::vector<std::shared_ptr<NSObject>>* topLevelObjects);
  // Why the last load on this thread failed.
  static const std::string& lastError();

  // Interface files larger than this are refused.
  static constexpr size_t kMaxFileSize = 4u << 20;
};
