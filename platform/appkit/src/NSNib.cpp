#include <AppKit/NSButton.h>
#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSImageView.h>
#include <AppKit/NSMatrix.h>
#include <AppKit/NSNib.h>
#include <AppKit/NSPopUpButton.h>
#include <AppKit/NSTextField.h>
#include <AppKit/NSWindowController.h>
#include <Foundation/NSAutoreleasePool.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

using json = nlohmann::json;

// ---- the registry ----

const NSClassRegistry::Entry* NSClassRegistry::find(const std::string& name) const {
  auto found = entries_.find(name);
  if (found != entries_.end()) return &found->second;
  if (this != &standard()) return standard().find(name);
  return nullptr;
}

namespace {
// The first member under the name that a class or one of its superclasses
// has; the walk is bounded, so that a loop of superclasses ends.
template <class Member>
const Member* findInHierarchy(const NSClassRegistry& registry, const std::string& className,
                              std::map<std::string, Member> NSClassRegistry::Entry::*members, const std::string& name) {
  std::string current = className;
  for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
    const NSClassRegistry::Entry* entry = registry.find(current);
    if (!entry) return nullptr;
    auto found = (entry->*members).find(name);
    if (found != (entry->*members).end()) return &found->second;
    current = entry->superclass;
  }
  return nullptr;
}
}  // namespace

const NSClassRegistry::Outlet* NSClassRegistry::findOutlet(const std::string& className,
                                                           const std::string& outlet) const {
  return findInHierarchy(*this, className, &Entry::outlets, outlet);
}

const SEL* NSClassRegistry::findAction(const std::string& className, const std::string& action) const {
  return findInHierarchy(*this, className, &Entry::actions, action);
}

NSClassRegistry& NSClassRegistry::standard() {
  static NSClassRegistry* registry = [] {
    auto* r = new NSClassRegistry;  // lives for the process
    r->add<NSObject>("NSObject");
    r->add<NSView>("NSView", "NSObject");
    r->entry("NSView").outlets["nextKeyView"] = {
        [](const NSObject* v) { return !v || dynamic_cast<const NSView*>(v); },
        [](NSObject& self, NSObject* v) { static_cast<NSView&>(self).setNextKeyView(dynamic_cast<NSView*>(v)); }};
    r->add<NSControl>("NSControl", "NSView");
    r->add<NSTextField>("NSTextField", "NSControl");
    r->add<NSButton>("NSButton", "NSControl");
    r->add<NSPopUpButton>("NSPopUpButton", "NSControl");
    r->add<NSMatrix>("NSMatrix", "NSControl");
    r->add<NSImageView>("NSImageView", "NSView");
    r->add<NSWindow>("NSWindow", "NSObject");
    r->entry("NSWindow").outlets["delegate"] = {
        [](const NSObject*) { return true; },
        [](NSObject& self, NSObject* v) { static_cast<NSWindow&>(self).setDelegate(v); }};
    r->entry("NSWindow").outlets["initialFirstResponder"] = {
        [](const NSObject* v) { return !v || dynamic_cast<const NSView*>(v); },
        [](NSObject& self, NSObject* v) {
          static_cast<NSWindow&>(self).setInitialFirstResponder(dynamic_cast<NSView*>(v));
        }};
    r->add<NSWindowController>("NSWindowController", "NSObject");
    r->entry("NSWindowController").outlets["window"] = {
        [](const NSObject* v) { return !v || dynamic_cast<const NSWindow*>(v); },
        [](NSObject& self, NSObject* v) {
          static_cast<NSWindowController&>(self).setWindow(NSRetain(dynamic_cast<NSWindow*>(v)));
        }};
    return r;
  }();
  return *registry;
}

// ---- loading ----

namespace {

thread_local std::string loadError;

constexpr int kMaxDepth = 64;
constexpr size_t kMaxObjects = 20000;
constexpr double kMaxCoordinate = 1.0e6;

struct LoadFailure {
  std::string reason;
};

[[noreturn]] void fail(const std::string& reason) { throw LoadFailure{reason}; }

struct Created {
  std::shared_ptr<NSObject> object;
  std::string className;
  const json* description;
};

class Loader {
 public:
  Loader(NSBundle& bundle, NSObject* owner) : bundle_(bundle), owner_(owner) {}

  void load(const json& file, std::vector<std::shared_ptr<NSObject>>& topLevel) {
    if (!file.is_object()) fail("the file is not a JSON object");
    checkKeys(file, {"format", "version", "owner", "objects"});
    if (file.value("format", "") != "kv-interface") fail("the format is not \"kv-interface\"");
    if (!file.contains("version") || !file["version"].is_number_integer() || file["version"].get<long>() != 1)
      fail("unsupported version");
    const json* ownerDescription = nullptr;
    if (file.contains("owner")) {
      ownerDescription = &file["owner"];
      checkOwner(*ownerDescription);
    }
    if (!file.contains("objects") || !file["objects"].is_array()) fail("\"objects\" is missing or not a list");
    for (const json& description : file["objects"]) topLevel.push_back(create(description, 0));

    // Check every connection before making any, so that a failure leaves the owner untouched.
    std::vector<std::function<void()>> connections;
    if (ownerDescription && ownerDescription->contains("outlets"))
      plan(ownerClass_, owner_, (*ownerDescription)["outlets"], connections);
    for (const Created& c : created_) {
      if (c.description->contains("outlets"))
        plan(c.className, c.object.get(), (*c.description)["outlets"], connections);
      planAction(c, connections);
    }
    for (auto& connect : connections) connect();
    for (const Created& c : created_) c.object->awakeFromNib();
  }

 private:
  static void checkKeys(const json& object, std::initializer_list<const char*> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool known = false;
      for (const char* key : allowed) known = known || it.key() == key;
      if (!known) fail("unknown property \"" + it.key() + "\"");
    }
  }

  void checkOwner(const json& owner) {
    if (!owner.is_object()) fail("\"owner\" is not an object");
    checkKeys(owner, {"class", "outlets"});
    ownerClass_ = owner.value("class", "");
    const NSClassRegistry::Entry* entry = bundle_.classRegistry().find(ownerClass_);
    if (!entry) fail("unknown owner class \"" + ownerClass_ + "\"");
    if (!owner_ || !entry->isInstance(owner_)) fail("the owner is not a " + ownerClass_);
  }

  std::shared_ptr<NSObject> create(const json& d, int depth) {
    if (depth > kMaxDepth) fail("views nested too deeply");
    if (created_.size() >= kMaxObjects) fail("too many objects");
    if (!d.is_object()) fail("an object description is not a JSON object");
    std::string className = d.contains("class") && d["class"].is_string() ? d["class"].get<std::string>() : "";
    const NSClassRegistry::Entry* entry = bundle_.classRegistry().find(className);
    if (!entry) fail("unknown class \"" + className + "\"");
    NSRect frame = d.contains("frame")         ? rect(d["frame"], "frame")
                   : d.contains("contentRect") ? rect(d["contentRect"], "contentRect")
                                               : NSZeroRect;
    std::shared_ptr<NSObject> object = entry->create(frame, styleMask(d));
    if (d.contains("id")) {
      if (!d["id"].is_string() || d["id"].get<std::string>() == "owner") fail("bad object id");
      if (!ids_.emplace(d["id"].get<std::string>(), created_.size()).second)
        fail("duplicate object id \"" + d["id"].get<std::string>() + "\"");
    }
    created_.push_back({object, className, &d});
    apply(*object, d, depth);
    return object;
  }

  static NSUInteger styleMask(const json& d) {
    if (!d.contains("styleMask")) return NSTitledWindowMask | NSClosableWindowMask;
    const json& m = d["styleMask"];
    if (!m.is_array()) fail("\"styleMask\" is not a list");
    NSUInteger mask = NSBorderlessWindowMask;
    for (const json& flag : m) {
      std::string f = flag.is_string() ? flag.get<std::string>() : "";
      if (f == "titled")
        mask |= NSTitledWindowMask;
      else if (f == "closable")
        mask |= NSClosableWindowMask;
      else if (f == "miniaturizable")
        mask |= NSMiniaturizableWindowMask;
      else if (f == "resizable")
        mask |= NSResizableWindowMask;
      else
        fail("unknown style \"" + f + "\"");
    }
    return mask;
  }

  static double number(const json& v, const char* what) {
    if (!v.is_number()) fail(std::string("\"") + what + "\" is not a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) fail(std::string("\"") + what + "\" is not finite");
    return d;
  }

  static bool boolean(const json& v, const char* what) {
    if (!v.is_boolean()) fail(std::string("\"") + what + "\" is not true or false");
    return v.get<bool>();
  }

  static std::string string(const json& v, const char* what) {
    if (!v.is_string()) fail(std::string("\"") + what + "\" is not a string");
    return v.get<std::string>();
  }

  static long integer(const json& v, const char* what, long lo, long hi) {
    double d = number(v, what);
    if (d != std::floor(d) || d < lo || d > hi) fail(std::string("\"") + what + "\" is out of range");
    return static_cast<long>(d);
  }

  static NSRect rect(const json& v, const char* what) {
    if (!v.is_array() || v.size() != 4) fail(std::string("\"") + what + "\" is not [x, y, width, height]");
    double x = number(v[0], what), y = number(v[1], what), w = number(v[2], what), h = number(v[3], what);
    if (std::abs(x) > kMaxCoordinate || std::abs(y) > kMaxCoordinate || w < 0 || h < 0 || w > kMaxCoordinate ||
        h > kMaxCoordinate)
      fail(std::string("\"") + what + "\" is out of range");
    return NSMakeRect(x, y, w, h);
  }

  static std::shared_ptr<NSColor> color(const json& v, const char* what) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
      fail(std::string("\"") + what + "\" is not [r, g, b] or [r, g, b, a]");
    return NSColor::colorWithDeviceRed(number(v[0], what), number(v[1], what), number(v[2], what),
                                       v.size() == 4 ? number(v[3], what) : 1.0);
  }

  std::vector<std::string> strings(const json& v, const char* what) {
    if (!v.is_array()) fail(std::string("\"") + what + "\" is not a list");
    std::vector<std::string> result;
    for (const json& item : v) result.push_back(string(item, what));
    return result;
  }

  std::shared_ptr<NSImage> image(const json& v) {
    std::string name = string(v, "image");
    auto image = bundle_.imageForResource(name);
    if (!image) fail("no image \"" + name + "\" in the bundle");
    return image;
  }

  void apply(NSObject& object, const json& d, int depth) {
    std::set<std::string> used = {"id", "class", "outlets"};
    auto has = [&](const char* key) {
      if (!d.contains(key)) return false;
      used.insert(key);
      return true;
    };
    if (auto* window = dynamic_cast<NSWindow*>(&object)) {
      has("contentRect");
      has("styleMask");
      if (has("title")) window->setTitle(string(d["title"], "title"));
      if (has("backgroundColor")) window->setBackgroundColor(color(d["backgroundColor"], "backgroundColor"));
      if (has("opaque")) window->setOpaque(boolean(d["opaque"], "opaque"));
      if (has("hasShadow")) window->setHasShadow(boolean(d["hasShadow"], "hasShadow"));
      if (has("level")) window->setLevel(integer(d["level"], "level", -1000, 1000));
      if (has("contentView")) {
        auto view = std::dynamic_pointer_cast<NSView>(create(d["contentView"], depth + 1));
        if (!view) fail("a content view is not a view");
        window->setContentView(view);
      }
    }
    if (auto* view = dynamic_cast<NSView*>(&object)) {
      has("frame");
      if (has("hidden")) view->setHidden(boolean(d["hidden"], "hidden"));
      if (has("tag")) view->setTag(integer(d["tag"], "tag", -2147483647L, 2147483647L));
    }
    if (auto* control = dynamic_cast<NSControl*>(&object)) {
      has("target");
      has("action");
      if (has("enabled")) control->setEnabled(boolean(d["enabled"], "enabled"));
      if (has("alignment")) {
        std::string a = string(d["alignment"], "alignment");
        if (a == "left")
          control->setAlignment(NSLeftTextAlignment);
        else if (a == "center")
          control->setAlignment(NSCenterTextAlignment);
        else if (a == "right")
          control->setAlignment(NSRightTextAlignment);
        else
          fail("unknown alignment \"" + a + "\"");
      }
      if (has("fontSize")) {
        double size = number(d["fontSize"], "fontSize");
        if (size <= 0 || size > 1000) fail("\"fontSize\" is out of range");
        control->setFont(NSFont::systemFontOfSize(size));
      }
      if (has("formatter")) control->setFormatter(formatter(d["formatter"]));
      if (has("stringValue")) control->setStringValue(string(d["stringValue"], "stringValue"));
      if (has("floatValue")) control->setDoubleValue(number(d["floatValue"], "floatValue"));
    }
    if (auto* field = dynamic_cast<NSTextField*>(&object)) {
      if (has("editable")) field->setEditable(boolean(d["editable"], "editable"));
      if (has("bordered")) field->setBordered(boolean(d["bordered"], "bordered"));
      if (has("drawsBackground")) field->setDrawsBackground(boolean(d["drawsBackground"], "drawsBackground"));
      if (has("textColor")) field->setTextColor(color(d["textColor"], "textColor"));
      if (has("backgroundColor")) field->setBackgroundColor(color(d["backgroundColor"], "backgroundColor"));
    }
    if (auto* button = dynamic_cast<NSButton*>(&object)) {
      if (has("title")) button->setTitle(string(d["title"], "title"));
      if (has("buttonType")) {
        std::string t = string(d["buttonType"], "buttonType");
        if (t == "push")
          button->setButtonType(NSMomentaryPushInButton);
        else if (t == "checkbox")
          button->setButtonType(NSSwitchButton);
        else if (t == "radio")
          button->setButtonType(NSRadioButton);
        else if (t == "toggle")
          button->setButtonType(NSPushOnPushOffButton);
        else
          fail("unknown button type \"" + t + "\"");
      }
      if (has("state")) button->setState(integer(d["state"], "state", -1, 1));
      if (has("image")) button->setImage(image(d["image"]));
    }
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(&object)) {
      if (has("items")) popUp->addItemsWithTitles(strings(d["items"], "items"));
      if (has("selectedIndex")) {
        long index = integer(d["selectedIndex"], "selectedIndex", -1, popUp->numberOfItems() - 1);
        popUp->selectItemAtIndex(index);
      }
    }
    if (auto* matrix = dynamic_cast<NSMatrix*>(&object)) {
      long rows = has("rows") ? integer(d["rows"], "rows", 0, 256) : 1;
      long columns = has("columns") ? integer(d["columns"], "columns", 0, 256) : 1;
      matrix->renewRows(rows, columns);
      if (has("titles")) {
        auto titles = strings(d["titles"], "titles");
        if (titles.size() > static_cast<size_t>(rows * columns)) fail("more titles than cells");
        for (size_t i = 0; i < titles.size(); ++i)
          matrix->cellAtRow(static_cast<long>(i) / columns, static_cast<long>(i) % columns)->setTitle(titles[i]);
      }
      long row = has("selectedRow") ? integer(d["selectedRow"], "selectedRow", -1, rows - 1) : -1;
      long column = has("selectedColumn") ? integer(d["selectedColumn"], "selectedColumn", -1, columns - 1) : -1;
      if (row >= 0 || column >= 0) matrix->selectCellAtRow(std::max(row, 0L), std::max(column, 0L));
    }
    if (auto* imageView = dynamic_cast<NSImageView*>(&object))
      if (has("image")) imageView->setImage(image(d["image"]));
    if (auto* view = dynamic_cast<NSView*>(&object)) {
      if (has("subviews")) {
        if (!d["subviews"].is_array()) fail("\"subviews\" is not a list");
        for (const json& child : d["subviews"]) {
          auto subview = std::dynamic_pointer_cast<NSView>(create(child, depth + 1));
          if (!subview) fail("a subview is not a view");
          view->addSubview(subview);
        }
      }
    }
    for (auto it = d.begin(); it != d.end(); ++it)
      if (!used.count(it.key())) fail("unknown property \"" + it.key() + "\"");
  }

  std::shared_ptr<NSNumberFormatter> formatter(const json& f) {
    if (!f.is_object()) fail("\"formatter\" is not an object");
    checkKeys(f, {"minimum", "maximum", "maximumFractionDigits", "minimumFractionDigits"});
    auto formatter = std::make_shared<NSNumberFormatter>();
    if (f.contains("minimum")) formatter->setMinimum(NSNumber::numberWithDouble(number(f["minimum"], "minimum")));
    if (f.contains("maximum")) formatter->setMaximum(NSNumber::numberWithDouble(number(f["maximum"], "maximum")));
    if (f.contains("maximumFractionDigits"))
      formatter->setMaximumFractionDigits(integer(f["maximumFractionDigits"], "maximumFractionDigits", 0, 15));
    if (f.contains("minimumFractionDigits"))
      formatter->setMinimumFractionDigits(integer(f["minimumFractionDigits"], "minimumFractionDigits", 0, 15));
    return formatter;
  }

  NSObject* resolve(const json& reference, std::string* className) {
    if (reference.is_null()) {
      className->clear();
      return nullptr;
    }
    std::string id = string(reference, "outlet");
    if (id == "owner") {
      if (!owner_ || ownerClass_.empty()) fail("the file refers to an owner it does not describe");
      *className = ownerClass_;
      return owner_;
    }
    auto found = ids_.find(id);
    if (found == ids_.end()) fail("unknown object \"" + id + "\"");
    const Created& object = created_[found->second];
    *className = object.className;
    return object.object.get();
  }

  void plan(const std::string& className, NSObject* self, const json& outlets,
            std::vector<std::function<void()>>& connections) {
    if (!outlets.is_object()) fail("\"outlets\" is not an object");
    for (auto it = outlets.begin(); it != outlets.end(); ++it) {
      const NSClassRegistry::Outlet* outlet = bundle_.classRegistry().findOutlet(className, it.key());
      if (!outlet) fail("class \"" + className + "\" has no outlet \"" + it.key() + "\"");
      std::string targetClass;
      NSObject* value = resolve(it.value(), &targetClass);
      if (!outlet->accepts(value))
        fail("outlet \"" + it.key() + "\" of \"" + className + "\" cannot hold a " + targetClass);
      connections.push_back([outlet, self, value] { outlet->set(*self, value); });
    }
  }

  void planAction(const Created& c, std::vector<std::function<void()>>& connections) {
    const json& d = *c.description;
    if (!d.contains("action") && !d.contains("target")) return;
    auto* control = dynamic_cast<NSControl*>(c.object.get());
    if (!control || !d.contains("action") || !d.contains("target"))
      fail("an action needs a control, a target and an action name");
    std::string targetClass;
    NSObject* target = resolve(d["target"], &targetClass);
    std::string name = string(d["action"], "action");
    const SEL* action = target ? bundle_.classRegistry().findAction(targetClass, name) : nullptr;
    if (!action) fail("class \"" + targetClass + "\" has no action \"" + name + "\"");
    SEL selector = *action;
    connections.push_back([control, target, selector] {
      control->setTarget(target);
      control->setAction(selector);
    });
  }

  NSBundle& bundle_;
  NSObject* owner_;
  std::string ownerClass_;
  std::map<std::string, size_t> ids_;  // index into created_
  std::vector<Created> created_;
};

}  // namespace

bool NSNib::instantiate(const std::string& text, NSBundle& bundle, NSObject* owner,
                        std::vector<std::shared_ptr<NSObject>>* topLevelObjects) {
  loadError.clear();
  if (text.size() > kMaxFileSize) {
    loadError = "the file is too large";
    return false;
  }
  json file = json::parse(text, nullptr, false);
  if (file.is_discarded()) {
    loadError = "the file is not valid JSON";
    return false;
  }
  std::vector<std::shared_ptr<NSObject>> topLevel;
  try {
    Loader(bundle, owner).load(file, topLevel);
  } catch (const LoadFailure& failure) {
    loadError = failure.reason;
    return false;
  } catch (const json::exception& error) {
    loadError = error.what();
    return false;
  }
  if (topLevelObjects)
    *topLevelObjects = std::move(topLevel);
  else
    for (auto& object : topLevel) NSAutoreleasePool::addObject(object);
  return true;
}

const std::string& NSNib::lastError() { return loadError; }

bool NSBundle::loadNibNamed(const std::string& name, NSObject* owner,
                            std::vector<std::shared_ptr<NSObject>>* topLevelObjects) {
  std::string path = pathForResource(name, "json");
  if (path.empty()) {
    loadError = "no interface file \"" + name + "\" in " + bundlePath();
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    if (text.size() > NSNib::kMaxFileSize) {
      loadError = "the file is too large";
      return false;
    }
  }
  return NSNib::instantiate(text, *this, owner, topLevelObjects);
}
