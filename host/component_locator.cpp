/*
 * Turns an effect's name or path into the directory of its component bundle, and lists the bundles
 * that can be found. standard() takes its folders from the environment first and from the running
 * build second; that order decides which of two bundles with the same name wins, in find() as in
 * installed(). A folder that cannot be read is passed over without an error, while find() throws a
 * HostError when nothing matches.
 */
#include "component_locator.h"

#include "host_error.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace kvhost {
namespace fs = std::filesystem;

namespace {

constexpr const char* kBundleExtension = ".component";

// The error_code overload makes a path that is absent or unreadable count as no bundle instead of
// throwing.
bool is_bundle(const fs::path& path) {
  std::error_code error;
  return path.extension() == kBundleExtension && fs::is_directory(path, error);
}

// Empty entries are dropped: "/a::/b" gives /a, then nothing between the two colons, then /b. An
// unset variable gives no folders.
std::vector<fs::path> split_search_path(const char* text) {
  std::vector<fs::path> folders;
  if (!text) return folders;
  std::string list = text;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) folders.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

}  // namespace

ComponentLocator::ComponentLocator(std::vector<fs::path> folders) : folders_(std::move(folders)) {}

fs::path build_components_folder() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable.parent_path().parent_path() / "Components";
}

ComponentLocator ComponentLocator::standard() {
  auto folders = split_search_path(std::getenv("KV_COMPONENT_PATH"));
  if (auto own = build_components_folder(); !own.empty()) folders.push_back(own);
  return ComponentLocator(std::move(folders));
}

fs::path ComponentLocator::find(const std::string& effect) const {
  if (effect.empty()) throw HostError("no effect named");
  const fs::path given(effect);
  // A slash or the bundle extension marks a path, which is taken as given and never searched for
  // in the folders; a plain "Foo" is looked up as "Foo.component" in each.
  if (effect.find('/') != std::string::npos || given.extension() == kBundleExtension) {
    if (!is_bundle(given)) throw HostError("no component bundle at " + effect);
    return given;
  }
  for (const auto& folder : folders_) {
    fs::path candidate = folder / (effect + kBundleExtension);
    if (is_bundle(candidate)) return candidate;
  }
  throw HostError("unknown effect '" + effect + "' (see 'kvhost list')");
}

std::vector<fs::path> ComponentLocator::installed() const {
  std::vector<fs::path> bundles;
  std::set<fs::path> names;
  for (const auto& folder : folders_) {
    std::error_code error;
    std::vector<fs::path> here;
    // An error on opening or advancing ends this folder's loop, keeping the bundles already
    // gathered.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
      if (is_bundle(entry->path())) here.push_back(entry->path());
    // Directory order is unspecified, so each folder is sorted on its own before its names are
    // merged.
    std::sort(here.begin(), here.end());
    for (auto& bundle : here)
      if (names.insert(bundle.filename()).second) bundles.push_back(std::move(bundle));
  }
  return bundles;
}

}  // namespace kvhost
