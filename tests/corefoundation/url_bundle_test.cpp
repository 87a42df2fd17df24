/*
 * Checks file URLs and bundles against real paths on disk. The URL test covers the conversion
 * between paths and their escaped form. The bundle tests build small bundle directories under a
 * temporary root, then look up their info, resources and executable, including a library that is
 * loaded directly and asks for its own bundle. Small helpers turn CF strings and URLs into
 * std::string for comparison, and one of them also consumes the URL it is given.
 */
#include <CoreFoundation/CoreFoundation.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Turns a missing C string pointer into readable text, so a comparison fails with a message
// instead of constructing a std::string from null. The argument is borrowed.
std::string stringOf(CFStringRef s) {
  const char* text = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
  return text == nullptr ? "<null>" : text;
}

// The path of an owned URL, released here.
std::string pathOf(CFURLRef url) {
  // A failed Copy call can be passed straight in and then shows up as a mismatch in the test
  // output.
  if (url == nullptr) return "<null>";
  CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
  std::string text = stringOf(path);
  CFRelease(path);
  CFRelease(url);
  return text;
}

// Returns an owned URL, or null for an empty path. The isDirectory flag is the caller's word; the
// tests also use it for paths that don't exist.
CFURLRef urlFor(const std::string& path, bool isDirectory) {
  CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, isDirectory);
  CFRelease(s);
  return url;
}

TEST(CFURL, FilePathsAndTheirURLForm) {
  // The doubled slash has to collapse into one and the space has to become %20, while the final
  // slash marks a directory.
  CFURLRef dir = urlFor("/tmp//My Presets/", true);
  EXPECT_EQ(stringOf(CFURLGetString(dir)), "file:///tmp/My%20Presets/");
  EXPECT_TRUE(CFURLHasDirectoryPath(dir));
  CFURLRef file = CFURLCreateCopyAppendingPathComponent(nullptr, dir, CFSTR("a.aupreset"), false);
  EXPECT_EQ(stringOf(CFURLGetString(file)), "file:///tmp/My%20Presets/a.aupreset");
  CFStringRef last = CFURLCopyLastPathComponent(file);
  EXPECT_EQ(stringOf(last), "a.aupreset");
  CFRelease(last);
  CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, file);
  // Removing the component has to restore the directory URL including its final slash, or the two
  // would not be equal.
  EXPECT_TRUE(CFEqual(parent, dir));
  CFRelease(parent);

  UInt8 buffer[64];
  EXPECT_TRUE(CFURLGetFileSystemRepresentation(file, true, buffer, sizeof buffer));
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "/tmp/My Presets/a.aupreset");
  // The path has 26 characters, so it needs 27 bytes with its terminator; a buffer of 26 has to be
  // refused rather than cut short.
  EXPECT_FALSE(CFURLGetFileSystemRepresentation(file, true, buffer, 26));  // no room for the zero
  // pathOf releases the copy it receives, so file still needs its own release below.
  EXPECT_EQ(pathOf(CFURLCopyAbsoluteURL(file)), "/tmp/My Presets/a.aupreset");
  CFRelease(file);
  CFRelease(dir);

  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // A relative path is resolved against the current directory.
  EXPECT_EQ(pathOf(urlFor("relative/x", false)), std::string(cwd) + "/relative/x");
  EXPECT_EQ(urlFor("", false), nullptr);
  // A string passed in place of a URL has to be recognised by its type and give null.
  EXPECT_EQ(CFURLCopyFileSystemPath(reinterpret_cast<CFURLRef>(CFSTR("/tmp")), kCFURLPOSIXPathStyle), nullptr);
}

// Builds Name.component bundles in a fresh temporary directory.
class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/kv-cf-bundle-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Resolves symbolic links, so that paths reported by the bundle code can be compared as plain
    // text even where /tmp is a link.
    root_ = fs::canonical(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Lays out Info.plist, an executable and two resources: an image in a subdirectory and a nested
  // bundle directory. The name goes into the directory, the executable and the factory function,
  // so bundles with different names don't collide.
  fs::path makeBundle(const std::string& name, const std::string& identifier) {
    const fs::path bundle = root_ / (name + ".component");
    fs::create_directories(bundle / "Contents/Linux");
    fs::create_directories(bundle / "Contents/Resources/images");
    fs::create_directories(bundle / "Contents/Resources/" / (name + "ViewFactory.bundle/Contents"));
    std::ofstream(bundle / "Contents/Resources/images/knob.png") << "png";
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the bundle is used.
    std::ofstream(bundle / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << "  <key>CFBundleIdentifier</key><string>" << identifier << "</string>\n"
        << "  <key>CFBundleExecutable</key><string>" << name << "</string>\n"
        << "  <key>AudioComponents</key><array><dict><key>factoryFunction</key>"
        << "<string>" << name << "Entry</string></dict></array>\n"
        << "</dict>\n</plist>\n";
    // Each bundle gets its own copy of the library, which the dynamic loader treats as a separate
    // one.
    fs::copy_file(KV_TEST_BUNDLE_EXECUTABLE, bundle / "Contents/Linux" / (name + ".so"));
    return bundle;
  }

  fs::path root_;
};

TEST_F(BundleTest, CreatedBundleIsFoundByIdentifierAndFindsItsResources) {
  const fs::path path = makeBundle("Created", "org.kv.test.created");
  // Existing on disk is not enough: the identifier can be found only once the bundle has been
  // created.
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kv.test.created")), nullptr);
  CFURLRef url = urlFor(path.string(), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  ASSERT_NE(bundle, nullptr);
  // The second call returns the same object with one more reference, which the release below gives
  // back; the bundle stays findable through the first.
  EXPECT_EQ(CFBundleCreate(nullptr, url), bundle);  // one object per directory
  CFRelease(bundle);
  CFRelease(url);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kv.test.created")), bundle);
  EXPECT_EQ(stringOf(CFBundleGetIdentifier(bundle)), "org.kv.test.created");
  EXPECT_EQ(pathOf(CFBundleCopyBundleURL(bundle)), path.string());
  auto components = static_cast<CFArrayRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("AudioComponents")));
  EXPECT_EQ(CFArrayGetCount(components), 1);

  const fs::path resources = path / "Contents/Resources";
  CFURLRef view = CFBundleCopyResourceURL(bundle, CFSTR("CreatedViewFactory"), CFSTR("bundle"), nullptr);
  ASSERT_NE(view, nullptr);
  // The resource is itself a directory, and its URL has to say so.
  EXPECT_TRUE(CFURLHasDirectoryPath(view));
  EXPECT_EQ(pathOf(view), (resources / "CreatedViewFactory.bundle").string());
  EXPECT_EQ(pathOf(CFBundleCopyResourceURL(bundle, CFSTR("knob"), CFSTR("png"), CFSTR("images"))),
            (resources / "images/knob.png").string());
  // The extension may also be part of the name, with a null type.
  EXPECT_EQ(pathOf(CFBundleCopyResourceURL(bundle, CFSTR("knob.png"), nullptr, CFSTR("images"))),
            (resources / "images/knob.png").string());
  // The image lies in images, and a lookup without a subdirectory doesn't search below Resources.
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("knob"), CFSTR("png"), nullptr), nullptr);
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("missing"), CFSTR("bundle"), nullptr), nullptr);
  // Contents/Info.plist does exist, so a null result shows that a name can't climb out of
  // Resources.
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("../Info"), CFSTR("plist"), nullptr), nullptr);

  EXPECT_EQ(pathOf(CFBundleCopyExecutableURL(bundle)), (path / "Contents/Linux/Created.so").string());
  // Asking for the executable's URL must not load it; the function lookup below does that on
  // demand.
  EXPECT_FALSE(CFBundleIsExecutableLoaded(bundle));
  auto answer = reinterpret_cast<int (*)()>(CFBundleGetFunctionPointerForName(bundle, CFSTR("KVTestAnswer")));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle));
  EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchFunction")), nullptr);
}

TEST_F(BundleTest, ExecutableLoadedWithDlopenFindsItsOwnBundle) {
  const fs::path path = makeBundle("Self", "org.kv.test.self");
  // Loads the library without going through CFBundle, so no bundle object has been created for it
  // by this test beforehand.
  void* handle = dlopen((path / "Contents/Linux/Self.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto ownBundle = reinterpret_cast<CFBundleRef (*)()>(dlsym(handle, "KVTestOwnBundle"));
  ASSERT_NE(ownBundle, nullptr);
  CFBundleRef bundle = ownBundle();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(pathOf(CFBundleCopyBundleURL(bundle)), path.string());
  EXPECT_EQ(pathOf(CFBundleCopyResourceURL(bundle, CFSTR("SelfViewFactory"), CFSTR("bundle"), nullptr)),
            (path / "Contents/Resources/SelfViewFactory.bundle").string());
  dlclose(handle);
}

TEST_F(BundleTest, MissingDirectoryOrInfoIsHandled) {
  CFURLRef nowhere = urlFor((root_ / "Nowhere.component").string(), true);
  EXPECT_EQ(CFBundleCreate(nullptr, nowhere), nullptr);
  CFRelease(nowhere);

  const fs::path bare = root_ / "Bare.component";
  fs::create_directories(bare / "Contents");
  // The plist breaks off after a key, so it can't be parsed. The bundle is still created, but with
  // an empty info dictionary and no identifier.
  std::ofstream(bare / "Contents/Info.plist") << "<plist><dict><key>CFBundleIdentifier</key>";
  CFURLRef url = urlFor(bare.string(), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(CFDictionaryGetCount(CFBundleGetInfoDictionary(bundle)), 0);
  EXPECT_EQ(CFBundleGetIdentifier(bundle), nullptr);
  EXPECT_EQ(CFBundleCopyExecutableURL(bundle), nullptr);
  CFErrorRef error = nullptr;
  // With neither an executable name nor a file to load, loading has to fail and hand back an
  // error, which the test then owns.
  EXPECT_FALSE(CFBundleLoadExecutableAndReturnError(bundle, &error));
  EXPECT_NE(error, nullptr);
  CFRelease(error);
  CFRelease(bundle);
  CFRelease(url);
  EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("org.kv.test.none")), nullptr);
}

}  // namespace
