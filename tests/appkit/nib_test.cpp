/*
 * Loads interface descriptions written as JSON and checks that they become connected, awakened
 * objects, or that a refused load leaves nothing behind. The fixture registers small classes with
 * a bundle, which tie names in the file to C++ members, and valid() supplies a document that tests
 * use as it is, alter or damage. Ownership is watched through one shared counter, live, that goes
 * up and down with each Panel and Controller. The later tests follow window controllers, a
 * full-screen window with display capture, and a class that adds properties of its own.
 */
#include "TestSupport.h"

#include <CoreGraphics/CoreGraphics.h>
#include <CoreGraphics/KVDisplayTesting.h>
#include <Quartz/Quartz.h>

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace {
// Shared by the whole program, so a test that leaks an object would upset the counts of those
// after it. One loaded valid() document accounts for 2: its panel and its controller.
int live = 0;

struct Counted {
  Counted() { ++live; }
  ~Counted() { --live; }
};

// Holds its outlets as plain pointers, because the views belong to the panel's view tree. The
// events list records the order in which the loader and the controls call in.
struct Controller : NSObject, Counted {
  NSTextField* field = nullptr;
  NSPopUpButton* menu = nullptr;
  std::vector<std::string> events;
  // Notes whether both outlets were already set at this moment, which is how the tests see that
  // connecting comes before awakening.
  void awakeFromNib() override { events.push_back(field && menu ? "awake connected" : "awake unconnected"); }
  void changed(NSTextField* sender) { events.push_back("changed " + sender->stringValue()); }
};

// Its outlet is a shared_ptr, unlike those of Controller, so connecting it makes the panel an
// owner of the controller.
struct Panel : NSView, Counted {
  using NSView::NSView;
  std::shared_ptr<Controller> controller;
  bool awoke = false;
  void awakeFromNib() override { awoke = controller != nullptr; }
};

// Serves as the file's owner. The plain pointer does not keep the panel alive; the top-level list,
// an autorelease pool or a retained reference has to.
struct Factory : NSObject {
  Panel* view = nullptr;
};

struct NibFixture : ::testing::Test {
  ScratchFolder folder;
  std::shared_ptr<NSBundle> bundle;
  void SetUp() override {
    std::filesystem::create_directories(folder.path / "Contents/Resources");
    bundle = NSBundle::bundleWithPath(folder.path.string());
    // Each registration maps a name in the file to a member. The second argument names the
    // superclass whose properties, outlets and actions are inherited, so Panel accepts a frame and
    // subviews like any NSView.
    bundle->classRegistry().add<Factory>("Factory").outlet("view", &Factory::view);
    bundle->classRegistry().add<Panel>("Panel", "NSView").outlet("controller", &Panel::controller);
    bundle->classRegistry()
        .add<Controller>("Controller")
        .outlet("field", &Controller::field)
        .outlet("menu", &Controller::menu)
        .action("changed:", &Controller::changed);
  }
  // Parses anew on each call, so a test may change its copy freely. Tests reach into it by
  // position: objects 0 is the panel, with field, box, menu and matrix as subviews 0 to 3, and
  // objects 1 is the controller. The panel names "ctl" and the field names "box" before either
  // appears, so references have to resolve regardless of order.
  static nlohmann::json valid() {
    return nlohmann::json::parse(R"({
          "format": "kv-interface", "version": 1,
          "owner": { "class": "Factory", "outlets": { "view": "panel" } },
          "objects": [
            { "id": "panel", "class": "Panel", "frame": [0, 0, 300, 200],
              "outlets": { "controller": "ctl" },
              "subviews": [
                { "id": "field", "class": "NSTextField", "frame": [10, 10, 60, 20],
                  "formatter": { "minimum": 20, "maximum": 400, "maximumFractionDigits": 1 },
                  "floatValue": 120, "target": "ctl", "action": "changed:", "outlets": { "nextKeyView": "box" } },
                { "id": "box", "class": "NSButton", "frame": [80, 10, 60, 20], "buttonType": "checkbox",
                  "title": "Sync", "state": 1 },
                { "id": "menu", "class": "NSPopUpButton", "frame": [150, 10, 60, 20], "hidden": true,
                  "items": ["Lowpass", "Bandpass", "Highpass"], "selectedIndex": 2 },
                { "class": "NSMatrix", "frame": [0, 100, 160, 20], "rows": 1, "columns": 8, "selectedColumn": 0 }
              ] },
            { "id": "ctl", "class": "Controller", "outlets": { "field": "field", "menu": "menu" } }
          ] })");
  }
};
}  // namespace

TEST_F(NibFixture, LoadsObjectsPropertiesOutletsAndActionsThenAwakesThem) {
  // loadNibNamed() looks for the name plus .json in the bundle's resource folder, so the file must
  // be in place before the call.
  std::ofstream(folder.path / "Contents/Resources/Editor.json") << valid().dump();
  Factory owner;
  auto shared = std::make_shared<Factory>();
  std::vector<std::shared_ptr<NSObject>> top;
  ASSERT_TRUE(bundle->loadNibNamed("Editor", shared.get(), &top)) << NSNib::lastError();
  // The panel and the controller are the entries of "objects"; views nested as subviews are not
  // top-level.
  ASSERT_EQ(top.size(), 2u);
  Panel* panel = shared->view;
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->awoke);
  EXPECT_EQ(panel->frame(), NSMakeRect(0, 0, 300, 200));
  ASSERT_EQ(panel->subviews().size(), 4u);
  Controller* controller = panel->controller.get();
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->events, std::vector<std::string>{"awake connected"});
  // The number 120 has passed through the field's formatter, which allows one fraction digit but
  // adds none to a whole number.
  EXPECT_EQ(controller->field->stringValue(), "120");
  auto* formatter = dynamic_cast<NSNumberFormatter*>(controller->field->formatter());
  ASSERT_TRUE(formatter);
  EXPECT_EQ(formatter->maximum()->doubleValue(), 400);
  EXPECT_TRUE(controller->menu->isHidden());
  // Indices count from 0, so 2 selects the third item.
  EXPECT_EQ(controller->menu->titleOfSelectedItem(), "Highpass");
  auto* box = dynamic_cast<NSButton*>(panel->subviews()[1].get());
  EXPECT_EQ(controller->field->nextKeyView(), box);
  EXPECT_EQ(box->state(), NSOnState);
  EXPECT_EQ(dynamic_cast<NSMatrix*>(panel->subviews()[3].get())->numberOfColumns(), 8);
  // Follows the connection from the file: the field's target is the controller, and "changed:"
  // leads to Controller::changed with the field as sender.
  EXPECT_TRUE(controller->field->sendAction());
  EXPECT_EQ(controller->events.back(), "changed 120");

  // The panel owns the controller: letting the top-level objects go frees everything.
  top.clear();
  EXPECT_EQ(live, 0);
}

TEST_F(NibFixture, SubclassesInheritOutletsAndActionsAndMayRegisterBaseMembers) {
  struct SubController : Controller {};
  // Registers a second name for a member of the base class. The pointer is of type Controller's
  // member, not SubController's, and both "menu" and "menu2" now set the same field.
  bundle->classRegistry().add<SubController>("SubController", "Controller").outlet("menu2", &Controller::menu);
  auto file = valid();
  file["objects"][1]["class"] = "SubController";
  file["objects"][1]["outlets"]["menu2"] = "menu";
  auto owner = std::make_shared<Factory>();
  std::vector<std::shared_ptr<NSObject>> top;
  ASSERT_TRUE(NSNib::instantiate(file.dump(), *bundle, owner.get(), &top)) << NSNib::lastError();
  auto* controller = dynamic_cast<SubController*>(owner->view->controller.get());
  ASSERT_TRUE(controller);
  // "field" was registered for Controller alone, so it is found here through the superclass name.
  EXPECT_TRUE(controller->field && controller->menu);
  EXPECT_TRUE(controller->field->sendAction());
  EXPECT_EQ(controller->events.back(), "changed 120");
}

TEST_F(NibFixture, TopLevelObjectsLiveInTheAutoreleasePoolWhenNotTaken) {
  auto owner = std::make_shared<Factory>();
  {
    // Must exist before the load: with no list to receive them, the top-level objects go to the
    // current pool.
    NSAutoreleasePool pool;
    ASSERT_TRUE(NSNib::instantiate(valid().dump(), *bundle, owner.get(), nullptr)) << NSNib::lastError();
    EXPECT_EQ(live, 2);
    // Adds an owner before the pool is drained. The panel then survives on this reference, and the
    // controller survives through the panel, which is why the count stays at 2.
    auto kept = NSRetain(owner->view);  // what a factory does with its view
    pool.drain();
    EXPECT_EQ(live, 2);
  }
  EXPECT_EQ(live, 0);
}

TEST_F(NibFixture, AnyInconsistencyFailsTheWholeLoadAndLeaksNothing) {
  using json = nlohmann::json;
  // The label goes into the failure messages, and spoil makes one change to a fresh valid
  // document, so a failure points to a single rule.
  struct Case {
    const char* what;
    std::function<void(json&)> spoil;
  };
  std::vector<Case> cases = {
      {"unknown class", [](json& j) { j["objects"][1]["class"] = "NoSuchClass"; }},
      {"unknown outlet", [](json& j) { j["objects"][1]["outlets"]["nothing"] = "field"; }},
      {"unknown object", [](json& j) { j["objects"][1]["outlets"]["field"] = "nobody"; }},
      {"outlet of the wrong class", [](json& j) { j["objects"][1]["outlets"]["field"] = "menu"; }},
      {"unknown action", [](json& j) { j["objects"][0]["subviews"][0]["action"] = "missing:"; }},
      {"action without target", [](json& j) { j["objects"][0]["subviews"][0].erase("target"); }},
      {"unknown property", [](json& j) { j["objects"][0]["subviews"][0]["colour"] = 1; }},
      {"bad frame",
       [](json& j) {
         // The array still has four numbers, so only a check of the values can refuse the width of
         // -1.
         j["objects"][0]["frame"] = json::array({0, 0, -1, 5});
       }},
      {"duplicate id", [](json& j) { j["objects"][1]["id"] = "panel"; }},
      {"selection out of range", [](json& j) { j["objects"][0]["subviews"][2]["selectedIndex"] = 3; }},
      {"wrong owner class", [](json& j) { j["owner"]["class"] = "Controller"; }},
      {"missing image", [](json& j) { j["objects"][0]["subviews"][1]["image"] = "nothing"; }},
      {"wrong version", [](json& j) { j["version"] = 2; }},
      {"not a view inside a view", [](json& j) { j["objects"][0]["subviews"][0]["class"] = "Controller"; }},
  };
  for (const Case& c : cases) {
    json file = valid();
    c.spoil(file);
    auto owner = std::make_shared<Factory>();
    std::vector<std::shared_ptr<NSObject>> top;
    EXPECT_FALSE(NSNib::instantiate(file.dump(), *bundle, owner.get(), &top)) << c.what;
    EXPECT_FALSE(NSNib::lastError().empty()) << c.what;
    // A failed load must not touch the owner: an outlet set before the error was found would point
    // to a destroyed view.
    EXPECT_EQ(owner->view, nullptr) << c.what;
    EXPECT_TRUE(top.empty()) << c.what;
    EXPECT_EQ(live, 0) << c.what;
  }
  // Text that is cut off, has the wrong kind of root, or nests 100000 arrays. The last also shows
  // that depth alone does not exhaust the stack.
  auto owner = std::make_shared<Factory>();
  for (std::string text :
       {std::string("{"), std::string("[]"), std::string("\"x\""), std::string(100000, '[') + std::string(100000, ']')})
    EXPECT_FALSE(NSNib::instantiate(text, *bundle, owner.get(), nullptr));
  EXPECT_FALSE(bundle->loadNibNamed("Missing", owner.get(), nullptr));
  EXPECT_EQ(live, 0);
}

TEST_F(NibFixture, DamagedFilesNeverCrashAndNeverLeak) {
  const std::string good = valid().dump();
  // A fixed seed makes each trial repeatable, as the standard defines the generator's sequence.
  // The messages give seed and trial to find a failing input again.
  const unsigned seed = 5489;
  std::mt19937 random(seed);
  for (int trial = 0; trial < 400; ++trial) {
    std::string text = good;
    // Flips one bit in each of three picks. Some results still load, for instance when a letter of
    // a title changes, so success is allowed here.
    for (int f = 0; f < 3; ++f) text[random() % text.size()] ^= static_cast<char>(1u << (random() % 8));
    // Every fourth trial also cuts the text to between 0 and size - 1 bytes.
    if (trial % 4 == 0) text.resize(random() % text.size());
    auto owner = std::make_shared<Factory>();
    std::vector<std::shared_ptr<NSObject>> top;
    bool loaded = NSNib::instantiate(text, *bundle, owner.get(), &top);
    // The return value and the owner's outlet must agree, so a half-connected result cannot pass
    // as either outcome.
    EXPECT_EQ(loaded, owner->view != nullptr) << "seed " << seed << " trial " << trial;
    // After a successful load this list keeps the objects alive, so it has to be emptied before
    // they are counted.
    top.clear();
    EXPECT_EQ(live, 0) << "seed " << seed << " trial " << trial;
  }
}

TEST_F(NibFixture, WindowControllersLoadTheirWindowAndHearItClose) {
  struct Visualiser : NSWindowController {
    using NSWindowController::NSWindowController;
    int closed = 0;
    bool loaded = false;
    void windowDidLoad() override { loaded = true; }
    // A notification about another window adds 100, so a total of 1 means exactly one call, with
    // the right window.
    void windowWillClose(NSNotification* note) override { closed += note->object() == window() ? 1 : 100; }
  };
  std::ofstream(folder.path / "Contents/Resources/FullScreen.json") << R"({
      "format": "kv-interface", "version": 1,
      "owner": { "class": "NSWindowController", "outlets": { "window": "win" } },
      "objects": [ { "id": "win", "class": "NSWindow", "contentRect": [0, 0, 320, 240], "styleMask": [],
                     "backgroundColor": [0, 0, 0], "contentView": { "class": "NSView" } } ] })";
  auto controller = std::make_shared<Visualiser>("FullScreen", bundle);
  EXPECT_FALSE(controller->isWindowLoaded());
  // The first request for the window loads the file; constructing the controller did not, as the
  // check before shows. The file names NSWindowController as owner, and the derived Visualiser is
  // accepted for it.
  NSWindow* window = controller->window();
  ASSERT_TRUE(window) << NSNib::lastError();
  EXPECT_TRUE(controller->loaded);
  EXPECT_EQ(window->styleMask(), NSBorderlessWindowMask);
  EXPECT_EQ(window->delegate(), controller.get());  // the owner, as the file names no other
  controller->showWindow(nullptr);
  EXPECT_TRUE(window->isVisible());
  controller->close();
  EXPECT_EQ(controller->closed, 1);
  EXPECT_FALSE(window->isVisible());

  auto missing = std::make_shared<Visualiser>("NoSuchFile", bundle);
  EXPECT_FALSE(missing->window());
  // windowDidLoad() is reserved for a load that succeeded, so a missing file leaves the flag
  // unset.
  EXPECT_FALSE(missing->loaded);
}

TEST(FullScreenWindow, KeysReachTheWindowAndCloseItMouseClicksChangeNothing) {
  struct ShieldWindow : NSWindow {
    // Ignores the style, backing and defer arguments: the window is borderless even though the
    // test passes a titled mask.
    ShieldWindow(NSRect r, NSUInteger, NSBackingStoreType, bool)
        : NSWindow(r, NSBorderlessWindowMask, NSBackingStoreBuffered, false) {}
    int clicks = 0;
    void keyDown(NSEvent*) override { close(); }
    void mouseDown(NSEvent*) override { ++clicks; }
  };
  ASSERT_EQ(CGDisplayCapture(CGMainDisplayID()), kCGErrorSuccess);
  EXPECT_TRUE(CGDisplayIsCaptured(kCGDirectMainDisplay));
  auto window =
      std::make_shared<ShieldWindow>(NSMakeRect(0, 0, 10, 10), NSTitledWindowMask, NSBackingStoreBuffered, true);
  window->setContentView(std::make_shared<QCView>(NSZeroRect));
  window->setLevel(CGShieldingWindowLevel());
  // The window has no border, so its content view takes the full size of the screen, although it
  // was created with a zero rectangle.
  window->setFrame(NSScreen::mainScreen()->frame(), false);
  EXPECT_EQ(window->contentView()->frame().size, NSMakeSize(1920, 1080));
  // Hiding is counted: two hides and one unhide leave 1, so the cursor is still hidden until the
  // second unhide further down.
  NSCursor::hide();
  NSCursor::hide();
  NSCursor::unhide();
  EXPECT_TRUE(NSCursor::isHidden());
  window->makeKeyAndOrderFront(nullptr);
  send(*window, NSLeftMouseDown, {5, 5});  // the content view passes it up to the window
  EXPECT_EQ(window->clicks, 1);
  EXPECT_TRUE(near(window->backingImage()->pixelAt(3, 3), 0, 0, 0, 255));
  // The key reaches keyDown(), which closes the window; that is why it is no longer visible.
  type(*window, "q");
  EXPECT_FALSE(window->isVisible());
  NSCursor::unhide();
  EXPECT_FALSE(NSCursor::isHidden());
  EXPECT_EQ(CGDisplayRelease(CGMainDisplayID()), kCGErrorSuccess);

  KVDisplaySetCaptureFails(true);
  EXPECT_NE(CGDisplayCapture(CGMainDisplayID()), kCGErrorSuccess);
  EXPECT_FALSE(CGDisplayIsCaptured(kCGDirectMainDisplay));
  // The switch affects the whole process, so it is set back before anything else tries to capture
  // the display.
  KVDisplaySetCaptureFails(false);
  auto qc = std::make_shared<QCView>(NSZeroRect);
  EXPECT_FALSE(qc->loadCompositionFromFile("/nonexistent.qtz"));
  // No composition was loaded, so there is nothing to start.
  EXPECT_FALSE(qc->startRendering());
}

namespace {
struct Knob : NSControl {
  using NSControl::NSControl;
  double sweep = 0;
  std::string caption;
};
}  // namespace

TEST_F(NibFixture, ABundleClassBringsItsOwnPropertiesAndInheritsItsSuperclasses) {
  // The readers take typed values out of the file, and a wrong type fails the load. Everything
  // else in the file, such as "hidden" and "enabled", is handled by what NSControl brings along.
  bundle->classRegistry()
      .add<Knob>("Knob", "NSControl")
      .property("sweep", [](Knob& knob, const NSNibProperties& p) { knob.sweep = p.number("sweep"); })
      .property("caption", [](Knob& knob, const NSNibProperties& p) { knob.caption = p.string("caption"); });
  // Splices the given properties in after the frame. The document has no owner entry, so the loads
  // below pass a null owner.
  auto file = [](const std::string& knob) {
    return R"({ "format": "kv-interface", "version": 1, "objects": [ { "class": "Knob", "frame": [1, 2, 30, 40], )" +
           knob + " } ] }";
  };
  std::vector<std::shared_ptr<NSObject>> objects;
  ASSERT_TRUE(NSNib::instantiate(file(R"("sweep": 270, "caption": "Drive", "hidden": true, "enabled": false)"), *bundle,
                                 nullptr, &objects))
      << NSNib::lastError();
  auto* knob = dynamic_cast<Knob*>(objects.at(0).get());
  ASSERT_TRUE(knob);
  EXPECT_EQ(knob->sweep, 270);
  EXPECT_EQ(knob->caption, "Drive");
  EXPECT_TRUE(knob->isHidden());
  EXPECT_FALSE(knob->isEnabled());
  EXPECT_EQ(knob->frame(), NSMakeRect(1, 2, 30, 40));

  const std::pair<const char*, const char*> refused[] = {
      {R"("sweep": "wide")", "\"sweep\" is not a number"},
      {R"("caption": 3)", "\"caption\" is not a string"},
      {R"("items": ["a"])", "unknown property \"items\""},  // a pop-up button's, not a knob's
  };
  for (const auto& [properties, reason] : refused) {
    EXPECT_FALSE(NSNib::instantiate(file(properties), *bundle, nullptr, nullptr)) << properties;
    // Compares the full text, so the message must name the offending property and must not be left
    // over from the previous case.
    EXPECT_EQ(NSNib::lastError(), reason);
  }
}
