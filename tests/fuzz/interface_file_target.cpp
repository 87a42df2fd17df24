// Arbitrary interface files into the loader: a file loads whole, or it fails with a reason and no
// object it made survives; either way nothing is read or written out of bounds.
#include <AppKit/AppKit.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

int g_live = 0;  // objects of the classes below that exist

struct Counted {
  Counted() { ++g_live; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --g_live; }
};

struct Controller : NSObject, Counted {
  NSTextField* field = nullptr;
  NSPopUpButton* menu = nullptr;
  NSMatrix* matrix = nullptr;
  void changed(NSControl*) {}
};

struct Panel : NSView, Counted {
  using NSView::NSView;
  std::shared_ptr<Controller> controller;
};

struct Owner : NSObject {
  Panel* view = nullptr;
  NSWindow* window = nullptr;
};

// A bundle folder of the fuzzing process's own, with the classes an editor's file would name.
NSBundle& bundle() {
  static const std::shared_ptr<NSBundle> made = [] {
    const auto folder = std::filesystem::temp_directory_path() / ("kv-fuzz-bundle-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "Contents/Resources");
    auto opened = NSBundle::bundleWithPath(folder.string());
    opened->classRegistry().add<Owner>("Owner").outlet("view", &Owner::view).outlet("window", &Owner::window);
    opened->classRegistry().add<Panel>("Panel", "NSView").outlet("controller", &Panel::controller);
    opened->classRegistry()
        .add<Controller>("Controller")
        .outlet("field", &Controller::field)
        .outlet("menu", &Controller::menu)
        .outlet("matrix", &Controller::matrix)
        .action("changed:", &Controller::changed);
    return opened;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  bool outlets_left = false;
  {
    NSAutoreleasePool pool;
    Owner owner;
    std::vector<std::shared_ptr<NSObject>> objects;
    const bool loaded = NSNib::instantiate(text, bundle(), &owner, &objects);
    outlets_left = !loaded && (owner.view || owner.window);
  }
  // Loaded or not, once its top-level objects are let go nothing the file made lives on.
  if (outlets_left || g_live != 0) {
    std::fprintf(stderr, "fuzz check failed: %s\n",
                 outlets_left ? "a refused file set the owner's outlets" : "objects outlive their file");
    std::abort();
  }
  return 0;
}
