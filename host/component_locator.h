#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kvhost {

// Finds component bundles ("<Name>.component" directories). An effect is named either by a path to
// such a directory or by its bundle name, searched for in the folders in order.
class ComponentLocator {
 public:
  explicit ComponentLocator(std::vector<std::filesystem::path> folders);

  // The folders of KV_COMPONENT_PATH (a colon list), then the Components folder of the build this
  // program belongs to (<build>/host/kvhost -> <build>/Components).
  static ComponentLocator standard();

  std::filesystem::path find(const std::string& effect) const;

  // Every bundle in the folders, in folder order and by name within a folder; a name found again
  // in a later folder is hidden by the first one, as find() would pick that one.
  std::vector<std::filesystem::path> installed() const;

  const std::vector<std::filesystem::path>& folders() const { return folders_; }

 private:
  std::vector<std::filesystem::path> folders_;
};

// The folder beside the directory holding the running executable, e.g. <build>/Components for
// <build>/host/kvhost.
std::filesystem::path build_components_folder();

}  // namespace kvhost
