#include <AppKit/NSClassRegistry.h>
#include <AppKit/NSImage.h>
#include <Foundation/NSBundle.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <plist/plist.h>
#include <cstdlib>

namespace fs = std::filesystem;

namespace {
std::mutex bundlesMutex;
std::map<std::string, std::shared_ptr<NSBundle>>& bundles()
{
    static std::map<std::string, std::shared_ptr<NSBundle>> all;
    return all;
}

// CFBundleIdentifier of Contents/Info.plist, "" when unreadable.
std::string readIdentifier(const std::string& bundlePath)
{
    std::ifstream in(bundlePath + "/Contents/Info.plist", std::ios::binary);
    if (!in)
        return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty() || text.size() > (1u << 20))
        return {};
    plist_t root = nullptr;
    plist_from_memory(text.data(), static_cast<uint32_t>(text.size()), &root);
    std::string identifier;
    if (root && plist_get_node_type(root) == PLIST_DICT) {
        plist_t node = plist_dict_get_item(root, "CFBundleIdentifier");
        if (node && plist_get_node_type(node) == PLIST_STRING) {
            char* value = nullptr;
            plist_get_string_val(node, &value);
            if (value)
                identifier = value;
            free(value);
        }
    }
    if (root)
        plist_free(root);
    return identifier;
}

// The bundle folder of a library at B/Contents/<platform>/<name>.so, else its folder.
std::string bundleFolderOf(const fs::path& file)
{
    fs::path folder = file.parent_path();
    fs::path contents = folder.parent_path();
    if (contents.filename() == "Contents")
        return contents.parent_path().string();
    return folder.string();
}
}

NSBundle::NSBundle(std::string path) : path_(std::move(path)), identifier_(readIdentifier(path_)) {}
NSBundle::~NSBundle() = default;

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path)
{
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    if (error || !fs::is_directory(canonical, error))
        return nullptr;
    std::lock_guard lock(bundlesMutex);
    auto& slot = bundles()[canonical.string()];
    if (!slot)
        slot = std::make_shared<NSBundle>(canonical.string());
    return slot;
}

std::shared_ptr<NSBundle> NSBundle::mainBundle()
{
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return bundleWithPath(error ? "." : bundleFolderOf(exe));
}

std::shared_ptr<NSBundle> NSBundle::bundleForAddress(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return mainBundle();
    std::error_code error;
    fs::path library = fs::canonical(info.dli_fname, error);
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (library.empty() || library == exe)
        return mainBundle();
    return bundleWithPath(bundleFolderOf(library));
}

std::shared_ptr<NSBundle> NSBundle::bundleWithIdentifier(const std::string& identifier)
{
    std::lock_guard lock(bundlesMutex);
    for (auto& [path, bundle] : bundles())
        if (!identifier.empty() && bundle->identifier_ == identifier)
            return bundle;
    return nullptr;
}

std::string NSBundle::resourcePath() const
{
    std::error_code error;
    fs::path resources = fs::path(path_) / "Contents" / "Resources";
    return fs::is_directory(resources, error) ? resources.string() : path_;
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const
{
    // A name may not climb out of the resources.
    if (name.empty() || name.find('/') != std::string::npos || type.find('/') != std::string::npos || name == "..")
        return {};
    fs::path file = fs::path(resourcePath()) / (type.empty() ? name : name + "." + type);
    std::error_code error;
    return fs::is_regular_file(file, error) ? file.string() : std::string();
}

std::string NSBundle::pathForImageResource(const std::string& name) const
{
    std::string path = pathForResource(name, "png");
    return path.empty() ? pathForResource(name, "") : path;
}

std::shared_ptr<NSImage> NSBundle::imageForResource(const std::string& name) const
{
    std::string path = pathForImageResource(name);
    return path.empty() ? nullptr : NSImage::imageWithContentsOfFile(path);
}

NSClassRegistry& NSBundle::classRegistry()
{
    if (!registry_)
        registry_ = std::make_unique<NSClassRegistry>();
    return *registry_;
}

bool NSBundle::loadNibNamed(const std::string& name, NSObject* owner)
{
    if (!owner)
        return false;
    auto bundle = bundleForClass(typeid(*owner));
    return bundle && bundle->loadNibNamed(name, owner, nullptr);
}
