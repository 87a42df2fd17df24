// Loading interface files: objects made through the bundle's class registry,
// their properties set through the setters each class registered, then the
// outlets and actions, all checked before any is connected.
#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSControl.h>
#include <AppKit/NSFormatter.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSNib.h>
#include <Foundation/NSAutoreleasePool.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

using json = nlohmann::json;

namespace {

// One message per thread, so loads on different threads do not overwrite each other's error.
thread_local std::string loadError;

constexpr int kMaxDepth = 64;
constexpr size_t kMaxObjects = 20000;
constexpr double kMaxCoordinate = 1.0e6;

// Carries the reason from whichever check fails up to instantiate, which turns it into the error
// text and a false result.
struct LoadFailure {
  std::string reason;
};

}  // namespace

// Lets property setters abort a load in the same way as the loader's own checks.
void NSNibProperties::fail(const std::string& reason) const { throw LoadFailure{reason}; }

namespace {

// description points into the parsed JSON, so that document must outlive the Loader; instantiate
// keeps it in a local variable.
struct Created {
  std::shared_ptr<NSObject> object;
  std::string className;
  const json* description;
};

// Does one load in passes: create makes each object and sets its properties, plan and planAction
// check outlets and actions and queue them, then load runs the queue. created_ holds every object
// until the Loader goes, which keeps the raw pointers in the queued connections valid.
class Loader {
 public:
  [[noreturn]] static void fail(const std::string& reason) { throw LoadFailure{reason}; }

  Loader(NSBundle& bundle, NSObject* owner) : bundle_(bundle), owner_(owner) {}

  void load(const json& file, std::vector<std::shared_ptr<NSObject>>& topLevel) {
    if (!file.is_object()) fail("the file is not a JSON object");
    checkKeys(file, {"format", "version", "owner", "objects"});
    // value throws a JSON exception when the key holds another type; instantiate catches it and
    // reports it like other failures.
    if (file.value("format", "") != "kv-interface") fail("the format is not \"kv-interface\"");
    if (!file.contains("version") || !file["version"].is_number_integer() || file["version"].get<long>() != 1)
      fail("unsupported version");
    const json* ownerDescription = nullptr;
    if (file.contains("owner")) {
      ownerDescription = &file["owner"];
      // Comes before any object is made, and sets ownerClass_, which resolve needs for references
      // to "owner".
      checkOwner(*ownerDescription);
    }
    if (!file.contains("objects") || !file["objects"].is_array()) fail("\"objects\" is missing or not a list");
    // All ids are known once this loop ends, so an outlet may refer to an object that stands later
    // in the file.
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
    // Runs once every connection is made, so an object can use its outlets here whatever its place
    // in the file. A container comes before the objects nested in it; this loop does not call the
    // owner.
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
    // Top-level objects have depth 0, so 64 passes and 65 fails. This bounds the recursion from
    // create through apply and a view property back to create.
    if (depth > kMaxDepth) fail("views nested too deeply");
    if (created_.size() >= kMaxObjects) fail("too many objects");
    if (!d.is_object()) fail("an object description is not a JSON object");
    std::string className = d.contains("class") && d["class"].is_string() ? d["class"].get<std::string>() : "";
    const NSClassRegistry::Entry* entry = bundle_.classRegistry().find(className);
    if (!entry) fail("unknown class \"" + className + "\"");
    NSRect frame = d.contains("frame")         ? rect(d["frame"], "frame")
                   : d.contains("contentRect") ? rect(d["contentRect"], "contentRect")
                                               : NSZeroRect;
    // The style mask is worked out for every class, so a malformed one fails here even for an
    // object that is not a window.
    std::shared_ptr<NSObject> object = entry->create(frame, styleMask(d));
    if (d.contains("id")) {
      // "owner" is reserved, because resolve takes it to mean the file's owner.
      if (!d["id"].is_string() || d["id"].get<std::string>() == "owner") fail("bad object id");
      // The index is that of the entry pushed just below: the first object gets 0. emplace refuses
      // an id already present.
      if (!ids_.emplace(d["id"].get<std::string>(), created_.size()).second)
        fail("duplicate object id \"" + d["id"].get<std::string>() + "\"");
    }
    // Must come before apply: nested objects made there push their own entries, and the index
    // stored for this id would then point to one of them.
    created_.push_back({object, className, &d});
    apply(*object, className, d, depth);
    return object;
  }

  static NSUInteger styleMask(const json& d) {
    // Without the key the mask is titled and closable; with it, only the listed flags count, so an
    // empty list gives a borderless window.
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
    // NaN would slip through the range tests in rect, since each of those comparisons is false for
    // it.
    if (!std::isfinite(d)) fail(std::string("\"") + what + "\" is not finite");
    return d;
  }

  static NSRect rect(const json& v, const char* what) {
    if (!v.is_array() || v.size() != 4) fail(std::string("\"") + what + "\" is not [x, y, width, height]");
    double x = number(v[0], what), y = number(v[1], what), w = number(v[2], what), h = number(v[3], what);
    if (std::abs(x) > kMaxCoordinate || std::abs(y) > kMaxCoordinate || w < 0 || h < 0 || w > kMaxCoordinate ||
        h > kMaxCoordinate)
      fail(std::string("\"") + what + "\" is out of range");
    return NSMakeRect(x, y, w, h);
  }

  static std::string string(const json& v, const char* what) {
    if (!v.is_string()) fail(std::string("\"") + what + "\" is not a string");
    return v.get<std::string>();
  }

  static long integer(const json& v, const char* what, long lo, long hi) {
    double d = number(v, what);
    // Tests the double before the cast, because converting a value that long cannot hold is
    // undefined. 3.0 passes as 3, 2.5 fails against its floor 2; both limits themselves are
    // allowed.
    if (d != std::floor(d) || d < lo || d > hi) fail(std::string("\"") + what + "\" is out of range");
    return static_cast<long>(d);
  }

  // The values of one object description, as its class's property setters read them.
  class Values : public NSNibProperties {
   public:
    // Keeps references to the loader and the description, so it must not outlive the apply call
    // that makes it.
    Values(Loader& loader, const json& d, int depth) : loader_(loader), d_(d), depth_(depth) {}
    bool has(const std::string& key) const override { return d_.contains(key); }
    // The Loader:: prefix is needed: a plain number would find this class's own method, which
    // takes a key.
    double number(const std::string& key) const override { return Loader::number(at(key), key.c_str()); }
    bool boolean(const std::string& key) const override {
      if (!at(key).is_boolean()) fail("\"" + key + "\" is not true or false");
      return at(key).get<bool>();
    }
    std::string string(const std::string& key) const override { return text(at(key), key); }
    long integer(const std::string& key, long lo, long hi) const override {
      return Loader::integer(at(key), key.c_str(), lo, hi);
    }
    std::vector<std::string> strings(const std::string& key) const override {
      const json& v = at(key);
      if (!v.is_array()) fail("\"" + key + "\" is not a list");
      std::vector<std::string> result;
      for (const json& item : v) result.push_back(text(item, key));
      return result;
    }
    std::shared_ptr<NSColor> color(const std::string& key) const override {
      const json& v = at(key);
      const char* what = key.c_str();
      if (!v.is_array() || (v.size() != 3 && v.size() != 4)) fail("\"" + key + "\" is not [r, g, b] or [r, g, b, a]");
      return NSColor::colorWithDeviceRed(Loader::number(v[0], what), Loader::number(v[1], what),
                                         Loader::number(v[2], what), v.size() == 4 ? Loader::number(v[3], what) : 1.0);
    }
    std::shared_ptr<NSImage> image(const std::string& key) const override {
      std::string name = string(key);
      auto image = loader_.bundle_.imageForResource(name);
      if (!image) fail("no image \"" + name + "\" in the bundle");
      return image;
    }
    std::shared_ptr<NSNumberFormatter> formatter(const std::string& key) const override {
      return Loader::formatter(at(key));
    }
    std::shared_ptr<NSView> view(const std::string& key) const override {
      // Each call builds a new object one level deeper, so a setter should read the key once; a
      // second read of an entry with an id fails as a duplicate.
      auto view = std::dynamic_pointer_cast<NSView>(loader_.create(at(key), depth_ + 1));
      if (!view) fail("a " + key + " entry is not a view");
      return view;
    }
    std::vector<std::shared_ptr<NSView>> views(const std::string& key) const override {
      const json& v = at(key);
      if (!v.is_array()) fail("\"" + key + "\" is not a list");
      std::vector<std::shared_ptr<NSView>> result;
      for (const json& child : v) {
        auto view = std::dynamic_pointer_cast<NSView>(loader_.create(child, depth_ + 1));
        if (!view) fail("a " + key + " entry is not a view");
        result.push_back(std::move(view));
      }
      return result;
    }

   private:
    const json& at(const std::string& key) const {
      // The check is needed because operator[] on a const JSON object has undefined behaviour for
      // a missing key.
      if (!d_.contains(key)) fail("\"" + key + "\" is missing");
      return d_[key];
    }
    static std::string text(const json& v, const std::string& what) { return Loader::string(v, what.c_str()); }
    Loader& loader_;
    const json& d_;
    int depth_;
  };

  // Each property of the object's class and superclasses that the description
  // gives is set, superclasses first; any key left over is an error.
  void apply(NSObject& object, const std::string& className, const json& d, int depth) {
    // These three are read by the loader itself. Other keys, "frame" and "action" among them, pass
    // only if a property in the class's lineage lists them.
    std::set<std::string> used = {"id", "class", "outlets"};
    Values values(*this, d, depth);
    for (const NSClassRegistry::Entry* entry : bundle_.classRegistry().lineage(className))
      for (const NSClassRegistry::Property& property : entry->properties) {
        bool given = false;
        for (const std::string& key : property.keys)
          if (d.contains(key)) {
            used.insert(key);
            given = true;
          }
        // A property with several keys is set once, however many of them are given; the setter
        // reads them through values.
        if (given) property.set(object, values);
      }
    for (auto it = d.begin(); it != d.end(); ++it)
      if (!used.count(it.key())) fail("unknown property \"" + it.key() + "\"");
  }

  static std::shared_ptr<NSNumberFormatter> formatter(const json& f) {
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

  // Turns a reference into a pointer and a class name. null gives no object, "owner" gives the
  // file's owner, and other strings are looked up among the ids. The class name is the one written
  // in the file; it serves error texts and the search for actions.
  NSObject* resolve(const json& reference, std::string* className) {
    if (reference.is_null()) {
      className->clear();
      return nullptr;
    }
    std::string id = string(reference, "outlet");
    if (id == "owner") {
      // Passing an owner is not enough: the file must also have an "owner" section, or its class
      // would be unknown here.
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
      // A null reference reaches this check too, so the outlet decides whether it can be empty.
      if (!outlet->accepts(value))
        fail("outlet \"" + it.key() + "\" of \"" + className + "\" cannot hold a " + targetClass);
      // Only queued here; load runs it after all the other connections have passed their checks.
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
    // A null target leaves action null and so fails, unlike an outlet, where null may be accepted.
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

// The caller's list is replaced only on success; after a failure it is as it was before.
bool NSNib::instantiate(const std::string& text, NSBundle& bundle, NSObject* owner,
                        std::vector<std::shared_ptr<NSObject>>* topLevelObjects) {
  loadError.clear();
  if (text.size() > kMaxFileSize) {
    loadError = "the file is too large";
    return false;
  }
  // The last argument turns parse exceptions off: bad text gives a discarded value instead.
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
  // A given list takes over the objects and loses what it held. Without one they go to the
  // autorelease pool, so whoever needs them past its next drain must hold them.
  if (topLevelObjects)
    *topLevelObjects = std::move(topLevel);
  else
    for (auto& object : topLevel) NSAutoreleasePool::addObject(object);
  return true;
}

// Returns a reference to this thread's string: copy it to keep it past the next load.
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
  // The last read usually comes up short and fails, so gcount decides: 70000 bytes arrive as
  // 65536, then 4464 from a failed read, then 0.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after each chunk, so an oversized file is given up early instead of being read
    // whole.
    if (text.size() > NSNib::kMaxFileSize) {
      loadError = "the file is too large";
      return false;
    }
  }
  return NSNib::instantiate(text, *this, owner, topLevelObjects);
}
