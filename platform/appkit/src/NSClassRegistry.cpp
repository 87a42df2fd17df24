// The classes interface files may name: each bundle's own, then the standard
// ones with their properties.
#include <AppKit/NSButton.h>
#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSColor.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSImage.h>
#include <AppKit/NSImageView.h>
#include <AppKit/NSMatrix.h>
#include <AppKit/NSPopUpButton.h>
#include <AppKit/NSTextField.h>
#include <AppKit/NSWindowController.h>

#include <algorithm>

// A registry's own entries hide standard ones of the same name. The fallback recurses at most
// once: in the standard registry the address test fails, and an unknown name gives null.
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
    // Going through find() lets the chain cross registries: a bundle's class can have a standard
    // superclass, whose members are then found too. A superclass that is not registered ends the
    // search.
    const NSClassRegistry::Entry* entry = registry.find(current);
    if (!entry) return nullptr;
    // The nearest class wins, so a subclass can replace an inherited member by declaring the same
    // name.
    auto found = (entry->*members).find(name);
    if (found != (entry->*members).end()) return &found->second;
    current = entry->superclass;
  }
  return nullptr;
}
}  // namespace

// The result points into a registry entry and is not owned by the caller; null means that no class
// in the chain has the outlet.
const NSClassRegistry::Outlet* NSClassRegistry::findOutlet(const std::string& className,
                                                           const std::string& outlet) const {
  return findInHierarchy(*this, className, &Entry::outlets, outlet);
}

const SEL* NSClassRegistry::findAction(const std::string& className, const std::string& action) const {
  return findInHierarchy(*this, className, &Entry::actions, action);
}

// Collected from the class upwards and then reversed, so a superclass comes before its subclasses:
// "NSButton" gives NSObject, NSView, NSControl, NSButton. An unknown class gives an empty list, an
// unknown superclass shortens it, and a loop of superclasses stops after 64 entries.
std::vector<const NSClassRegistry::Entry*> NSClassRegistry::lineage(const std::string& className) const {
  std::vector<const Entry*> entries;
  std::string current = className;
  for (int depth = 0; depth < 64 && !current.empty(); ++depth) {
    const Entry* entry = find(current);
    if (!entry) break;
    entries.push_back(entry);
    current = entry->superclass;
  }
  std::reverse(entries.begin(), entries.end());
  return entries;
}

namespace {

// A word of the file that names one of a few settings.
template <class V>
V choice(const NSNibProperties& p, const std::string& key, std::initializer_list<std::pair<const char*, V>> names) {
  // The word has to match a name exactly, including case. Nothing is returned after fail(), so
  // this function depends on fail() not coming back.
  std::string word = p.string(key);
  for (const auto& [name, value] : names)
    if (word == name) return value;
  p.fail("unknown " + key + " \"" + word + "\"");
}

void addViews(NSClassRegistry& r) {
  // Each class names its superclass and declares just what it adds; outlets and actions of NSView
  // are found for its subclasses by the walk up the hierarchy.
  r.add<NSView>("NSView", "NSObject")
      .creationKeys({"frame"})
      .property("hidden", [](NSView& v, const NSNibProperties& p) { v.setHidden(p.boolean("hidden")); })
      .property("tag",
                [](NSView& v, const NSNibProperties& p) { v.setTag(p.integer("tag", -2147483647L, 2147483647L)); })
      .property("subviews", [](NSView& v, const NSNibProperties& p) {
        for (auto& subview : p.views("subviews")) v.addSubview(subview);
      });
  // An outlet is a test and a setter. The test accepts an NSView or null, and null clears the
  // outlet. The setter casts its owner without a check, so it may only be used on an object that
  // really is an NSView.
  r.entry("NSView").outlets["nextKeyView"] = {
      [](const NSObject* v) { return !v || dynamic_cast<const NSView*>(v); },
      [](NSObject& self, NSObject* v) { static_cast<NSView&>(self).setNextKeyView(dynamic_cast<NSView*>(v)); }};
  r.add<NSImageView>("NSImageView", "NSView").property("image", [](NSImageView& v, const NSNibProperties& p) {
    v.setImage(p.image("image"));
  });
}

void addControls(NSClassRegistry& r) {
  r.add<NSControl>("NSControl", "NSView")
      .creationKeys({"target", "action"})
      .property("enabled", [](NSControl& c, const NSNibProperties& p) { c.setEnabled(p.boolean("enabled")); })
      .property(
          "alignment",
          [](NSControl& c, const NSNibProperties& p) {
            c.setAlignment(choice<NSTextAlignment>(
                p, "alignment",
                {{"left", NSLeftTextAlignment}, {"center", NSCenterTextAlignment}, {"right", NSRightTextAlignment}}));
          })
      .property("fontSize",
                [](NSControl& c, const NSNibProperties& p) {
                  double size = p.number("fontSize");
                  // Zero is refused, and 1000 is the largest size accepted.
                  if (size <= 0 || size > 1000) p.fail("\"fontSize\" is out of range");
                  c.setFont(NSFont::systemFontOfSize(size));
                })
      // The formatter first: a value set afterwards is shown through it.
      .property("formatter", [](NSControl& c, const NSNibProperties& p) { c.setFormatter(p.formatter("formatter")); })
      .property("stringValue",
                [](NSControl& c, const NSNibProperties& p) { c.setStringValue(p.string("stringValue")); })
      .property("floatValue", [](NSControl& c, const NSNibProperties& p) { c.setDoubleValue(p.number("floatValue")); });
  r.add<NSTextField>("NSTextField", "NSControl")
      .property("editable", [](NSTextField& f, const NSNibProperties& p) { f.setEditable(p.boolean("editable")); })
      .property("bordered", [](NSTextField& f, const NSNibProperties& p) { f.setBordered(p.boolean("bordered")); })
      .property("drawsBackground",
                [](NSTextField& f, const NSNibProperties& p) { f.setDrawsBackground(p.boolean("drawsBackground")); })
      .property("textColor", [](NSTextField& f, const NSNibProperties& p) { f.setTextColor(p.color("textColor")); })
      .property("backgroundColor",
                [](NSTextField& f, const NSNibProperties& p) { f.setBackgroundColor(p.color("backgroundColor")); });
  r.add<NSButton>("NSButton", "NSControl")
      .property("title", [](NSButton& b, const NSNibProperties& p) { b.setTitle(p.string("title")); })
      .property("buttonType",
                [](NSButton& b, const NSNibProperties& p) {
                  // "toggle" selects NSPushOnPushOffButton, not NSToggleButton;
                  // NSButton::performClick() flips the state for both.
                  b.setButtonType(choice<NSButtonType>(p, "buttonType",
                                                       {{"push", NSMomentaryPushInButton},
                                                        {"checkbox", NSSwitchButton},
                                                        {"radio", NSRadioButton},
                                                        {"toggle", NSPushOnPushOffButton}}));
                })
      .property("state", [](NSButton& b, const NSNibProperties& p) { b.setState(p.integer("state", -1, 1)); })
      .property("image", [](NSButton& b, const NSNibProperties& p) { b.setImage(p.image("image")); });
  r.add<NSPopUpButton>("NSPopUpButton", "NSControl")
      .property("items", [](NSPopUpButton& b, const NSNibProperties& p) { b.addItemsWithTitles(p.strings("items")); })
      .property("selectedIndex", [](NSPopUpButton& b, const NSNibProperties& p) {
        // The range depends on the items the button holds at this moment, so they have to be added
        // first. With three items it is -1 to 2; with none, only -1 is accepted.
        b.selectItemAtIndex(p.integer("selectedIndex", -1, b.numberOfItems() - 1));
      });
  // Rows and columns make the cells that the titles and the selection name.
  r.add<NSMatrix>("NSMatrix", "NSControl")
      .property({"rows", "columns", "titles", "selectedRow", "selectedColumn"},
                [](NSMatrix& m, const NSNibProperties& p) {
                  // One setter handles all five keys, so the size is settled before the titles and
                  // the selection whatever their order in the file. A missing count is 1, and zero
                  // is allowed.
                  long rows = p.has("rows") ? p.integer("rows", 0, 256) : 1;
                  long columns = p.has("columns") ? p.integer("columns", 0, 256) : 1;
                  m.renewRows(rows, columns);
                  if (p.has("titles")) {
                    auto titles = p.strings("titles");
                    // This also guards the division below: with no columns there are no cells, so
                    // any title fails here and an empty list skips the loop.
                    if (titles.size() > static_cast<size_t>(rows * columns)) p.fail("more titles than cells");
                    // Titles fill the grid row by row: with 3 columns, index 4 goes to row 1,
                    // column 1. Cells beyond the last title are not touched.
                    for (size_t i = 0; i < titles.size(); ++i)
                      m.cellAtRow(static_cast<long>(i) / columns, static_cast<long>(i) % columns)->setTitle(titles[i]);
                  }
                  long row = p.has("selectedRow") ? p.integer("selectedRow", -1, rows - 1) : -1;
                  long column = p.has("selectedColumn") ? p.integer("selectedColumn", -1, columns - 1) : -1;
                  // -1 means not chosen. If only one of the two is given the other becomes 0, so
                  // selectedRow 2 alone selects row 2, column 0; with neither, no selection is
                  // made here.
                  if (row >= 0 || column >= 0) m.selectCellAtRow(std::max(row, 0L), std::max(column, 0L));
                });
}

void addWindows(NSClassRegistry& r) {
  r.add<NSWindow>("NSWindow", "NSObject")
      .creationKeys({"contentRect", "styleMask"})
      .property("title", [](NSWindow& w, const NSNibProperties& p) { w.setTitle(p.string("title")); })
      .property("backgroundColor",
                [](NSWindow& w, const NSNibProperties& p) { w.setBackgroundColor(p.color("backgroundColor")); })
      .property("opaque", [](NSWindow& w, const NSNibProperties& p) { w.setOpaque(p.boolean("opaque")); })
      .property("hasShadow", [](NSWindow& w, const NSNibProperties& p) { w.setHasShadow(p.boolean("hasShadow")); })
      .property("level", [](NSWindow& w, const NSNibProperties& p) { w.setLevel(p.integer("level", -1000, 1000)); })
      .property("contentView", [](NSWindow& w, const NSNibProperties& p) { w.setContentView(p.view("contentView")); });
  // Any object will do as a delegate, null included, so the test has nothing to refuse.
  r.entry("NSWindow").outlets["delegate"] = {
      [](const NSObject*) { return true; },
      [](NSObject& self, NSObject* v) { static_cast<NSWindow&>(self).setDelegate(v); }};
  // Takes a view or null, under the same test as nextKeyView.
  r.entry("NSWindow").outlets["initialFirstResponder"] = {
      [](const NSObject* v) { return !v || dynamic_cast<const NSView*>(v); },
      [](NSObject& self, NSObject* v) {
        static_cast<NSWindow&>(self).setInitialFirstResponder(dynamic_cast<NSView*>(v));
      }};
  r.add<NSWindowController>("NSWindowController", "NSObject");
  r.entry("NSWindowController").outlets["window"] = {
      [](const NSObject* v) { return !v || dynamic_cast<const NSWindow*>(v); },
      [](NSObject& self, NSObject* v) {
        // The other outlets in this file pass on the plain pointer they are given; here it goes
        // through NSRetain() first, because the controller takes a share in its window.
        static_cast<NSWindowController&>(self).setWindow(NSRetain(dynamic_cast<NSWindow*>(v)));
      }};
}

}  // namespace

NSClassRegistry& NSClassRegistry::standard() {
  // Built once, on first use; other threads that arrive meanwhile wait for it. The add functions
  // must not call find() or standard(), since entering the initialisation of a static again from
  // within it is undefined.
  static NSClassRegistry* registry = [] {
    auto* r = new NSClassRegistry;  // lives for the process
    // NSObject is added without naming a superclass, so it is the top of the standard hierarchy.
    r->add<NSObject>("NSObject");
    addViews(*r);
    addControls(*r);
    addWindows(*r);
    return r;
  }();
  return *registry;
}
