#pragma once
// Bundles are directories: B/Contents/Info.plist, B/Contents/Linux/<executable>.so,
// B/Contents/Resources/. Each bundle carries the class registry that
// interface files of that bundle create their objects from.
#include <Foundation/NSObject.h>
#include <memory>
#include <string>
#include <typeinfo>

class NSClassRegistry;
class NSImage;
typedef struct KVCFBundle* CFBundleRef;

class NSBundle : public NSObject {
 public:
  explicit NSBundle(std::string path);
  ~NSBundle() override;

  // One object per directory; nil when the directory does not exist.
  static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);
  // The bundle of the running executable: the bundle it sits in, else its folder.
  static std::shared_ptr<NSBundle> mainBundle();
  // The bundle whose shared library holds the address (the code or type
  // information of a class); the main bundle for the executable itself.
  static std::shared_ptr<NSBundle> bundleForAddress(const void* address);
  static std::shared_ptr<NSBundle> bundleForClass(const std::type_info& type) { return bundleForAddress(&type); }
  // The bundle that CoreFoundation knows by the identifier of its Info.plist
  // (one opened by path, or whose executable is loaded); nil otherwise.
  static std::shared_ptr<NSBundle> bundleWithIdentifier(const std::string& identifier);

  const std::string& bundlePath() const { return path_; }
  std::string resourcePath() const;
  const std::string& bundleIdentifier() const { return identifier_; }
  CFBundleRef CFBundle() const { return cfBundle_; }
  // The file name.type in the resources, "" when missing.
  std::string pathForResource(const std::string& name, const std::string& type) const;
  std::string pathForImageResource(const std::string& name) const;
  std::shared_ptr<NSImage> imageForResource(const std::string& name) const;

  NSClassRegistry& classRegistry();

  // Interface files: NAME.json in the resources (see NSNib.h). The objects
  // at the top of the file go to topLevelObjects, or into the autorelease
  // pool when it is null. False, with nothing kept, when the file is
  // missing, malformed or inconsistent.
  bool loadNibNamed(const std::string& name, NSObject* owner, std::vector<std::shared_ptr<NSObject>>* topLevelObjects);
  // The two-argument form searches the bundle that holds the owner's class
  // (whatever bundle it is called on); top-level objects go to the pool.
  static bool loadNibNamed(const std::string& name, NSObject* owner);

 private:
  std::string path_;
  CFBundleRef cfBundle_ = nullptr;
  std::string identifier_;
  std::unique_ptr<NSClassRegistry> registry_;
};
