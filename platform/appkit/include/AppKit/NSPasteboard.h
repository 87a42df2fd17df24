#pragma once
// Named pasteboards shared by every process of the user: one file per
// pasteboard in $XDG_RUNTIME_DIR/kv-pasteboards (or in a private folder of the
// system's temporary directory when that is unset), mode 0600, replaced
// atomically on every change. Reading trusts neither the file's size nor its
// content: anything malformed reads as an empty pasteboard.
#include <Foundation/NSData.h>
#include <Foundation/NSObject.h>
#include <string>
#include <vector>

class NSPasteboard : public NSObject {
 public:
  explicit NSPasteboard(std::string name, std::string file) : name_(std::move(name)), file_(std::move(file)) {}

  // nil when the name is empty or longer than kMaxNameLength, or the folder
  // cannot be made private to the user.
  static std::shared_ptr<NSPasteboard> pasteboardWithName(const std::string& name);
  static constexpr size_t kMaxNameLength = 100;
  static constexpr size_t kMaxFileSize = 64u << 20;

  const std::string& name() const { return name_; }
  // Empties the pasteboard and declares the types it will offer; answers the
  // new change count, or the old one when the change could not be stored.
  // The owner is not kept.
  NSInteger declareTypes(const std::vector<std::string>& types, NSObject* owner);
  // Only for a declared type.
  bool setData(const NSData* data, const std::string& type);
  std::shared_ptr<NSData> dataForType(const std::string& type) const;
  std::vector<std::string> types() const;
  // The first of the types that the pasteboard offers, "" when none.
  std::string availableTypeFromArray(const std::vector<std::string>& types) const;
  NSInteger changeCount() const;

  // The file that holds the pasteboard.
  const std::string& path() const { return file_; }

 private:
  std::string name_;
  std::string file_;
};
