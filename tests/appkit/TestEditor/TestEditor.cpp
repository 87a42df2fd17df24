// A small editor bundle: its classes register in the bundle's own registry
// when the library loads, and its factory loads the bundle's interface file.
#include <AppKit/AppKit.h>

namespace {

struct TestEditorView : NSView {
  using NSView::NSView;
  std::shared_ptr<NSImage> background;
  bool awoke = false;
  void awakeFromNib() override {
    background = NSBundle::bundleForClass(typeid(TestEditorView))->imageForResource("dot");
    awoke = true;
  }
};

struct TestEditorFactory : NSObject {
  TestEditorView* uiFreshlyLoadedView = nullptr;
};

const bool registered = [] {
  NSClassRegistry& registry = NSBundle::bundleForClass(typeid(TestEditorFactory))->classRegistry();
  registry.add<TestEditorFactory>("TestEditorFactory")
      .outlet("uiFreshlyLoadedView", &TestEditorFactory::uiFreshlyLoadedView);
  registry.add<TestEditorView>("TestEditorView", "NSView");
  return true;
}();

}  // namespace

// Loads the interface file "Panel" with a new factory as its owner; the view
// (with its image) goes to *view. False when the file did not load.
extern "C" __attribute__((visibility("default"))) bool TestEditorLoad(std::shared_ptr<NSView>* view) {
  auto factory = std::make_shared<TestEditorFactory>();
  NSAutoreleasePool pool;
  if (!registered || !NSBundle::loadNibNamed("Panel", factory.get())) return false;
  auto* loaded = factory->uiFreshlyLoadedView;
  if (!loaded || !loaded->awoke || !loaded->background) return false;
  *view = NSRetain(static_cast<NSView*>(loaded));
  return true;
}
