// The Quartz Composer view: it reads composition files but renders nothing
// of them.
#include <AppKit/NSColor.h>
#include <AppKit/NSGraphicsContext.h>
#include <CoreFoundation/CoreFoundation.h>
#include <Quartz/Quartz.h>

#include <fstream>
#include <vector>

namespace {

// The property-list reader refuses anything larger.
constexpr std::streamsize kMaxCompositionSize = 16 << 20;

// A file counts as a composition when it parses as a property list whose root is a dictionary; the
// keys inside are not looked at.
bool isComposition(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<char> bytes;
  char chunk[4096];
  // The last, short read fails but still delivers bytes, so gcount keeps the tail; the read after
  // it gives 0 and ends the loop.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + file.gcount());
    // Tested per chunk, so that a huge file is given up soon after the limit.
    if (static_cast<std::streamsize>(bytes.size()) > kMaxCompositionSize) return false;
  }
  CFDataRef data =
      CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
  if (!data) return false;
  CFPropertyListRef list = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
  CFRelease(data);
  bool isDictionary = list && CFGetTypeID(list) == CFDictionaryGetTypeID();
  // The list is null when parsing fails, and CFRelease must not be given null.
  if (list) CFRelease(list);
  return isDictionary;
}

}  // namespace

bool QCView::loadCompositionFromFile(const std::string& path) {
  // Even a failed load stops rendering, until startRendering is called again.
  rendering_ = false;
  loaded_ = !path.empty() && isComposition(path);
  return loaded_;
}

bool QCView::setValueForInputKey(std::shared_ptr<NSObject> value, const std::string& key) {
  if (!value || key.empty()) return false;
  inputs_[key] = std::move(value);
  return true;
}

// The pointer is borrowed from inputs_; setting the key again can end its life.
NSObject* QCView::valueForInputKey(const std::string& key) const {
  auto found = inputs_.find(key);
  return found == inputs_.end() ? nullptr : found->second.get();
}

bool QCView::startRendering() {
  rendering_ = loaded_;
  return rendering_;
}

void QCView::drawRect(NSRect dirtyRect) {
  NSColor::blackColor()->setFill();
  NSRectFill(dirtyRect);
}
