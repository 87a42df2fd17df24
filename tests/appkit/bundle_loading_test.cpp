// An editor bundle's library, loaded at run time, finds its own bundle from
// its classes, registers them there and loads its interface file by name.
#include "TestSupport.h"

#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

TEST(BundleLoading, ALoadedLibraryLoadsItsOwnInterfaceFileWithItsOwnClasses) {
  const char* path = KV_TEST_EDITOR_BUNDLE;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                         static_cast<CFIndex>(strlen(path)), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  ASSERT_TRUE(bundle);
  ASSERT_TRUE(CFBundleLoadExecutable(bundle));
  CFStringRef name = CFStringCreateWithCString(nullptr, "TestEditorLoad", kCFStringEncodingUTF8);
  auto load = reinterpret_cast<bool (*)(std::shared_ptr<NSView>*)>(CFBundleGetFunctionPointerForName(bundle, name));
  CFRelease(name);
  ASSERT_TRUE(load);

  std::shared_ptr<NSView> view;
  ASSERT_TRUE(load(&view)) << NSNib::lastError();
  EXPECT_EQ(view->frame(), NSMakeRect(0, 0, 320, 200));
  auto pixels = view->bitmapImageRepForCachingDisplayInRect(view->bounds());
  view->cacheDisplayInRect(view->bounds(), *pixels);
  EXPECT_TRUE(near(pixels->pixelAtPoint(11, 11), 255, 0, 0, 255));  // the bundle's image, drawn
  std::shared_ptr<NSView> second;
  ASSERT_TRUE(load(&second));
  EXPECT_NE(second, view);  // two loads, two independent views

  // The classes are the bundle's own: the standard registry does not know them.
  EXPECT_FALSE(NSClassRegistry::standard().find("TestEditorView"));
  EXPECT_TRUE(NSBundle::bundleWithIdentifier("com.kavlorin.test.TestEditor"));
  EXPECT_TRUE(NSBundle::bundleWithPath(path)->classRegistry().find("TestEditorView"));
  CFRelease(bundle);
}
