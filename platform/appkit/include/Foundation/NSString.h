#pragma once
// An immutable UTF-8 string object.
#include <Foundation/NSObject.h>
#include <Foundation/NSGeometry.h>

class NSDictionary;

class NSString : public NSObject {
 public:
  explicit NSString(std::string text = {}) : text_(std::move(text)) {}
  static std::shared_ptr<NSString> stringWithUTF8String(const char* text);

  const std::string& UTF8String() const { return text_; }
  NSUInteger length() const { return text_.size(); }
  bool isEqualToString(const std::string& other) const { return text_ == other; }
  bool isEqual(const NSObject* other) const override;
  std::string description() const override { return text_; }

  // The leading decimal number of the text, 0 when there is none.
  double doubleValue() const;
  float floatValue() const { return static_cast<float>(doubleValue()); }
  int intValue() const;

  // Draws the text in the current graphics context, laid out from the top of
  // the rectangle, with the font, colour and paragraph alignment of the
  // attributes (NSFontAttributeName, NSForegroundColorAttributeName,
  // NSParagraphStyleAttributeName).
  void drawInRect(NSRect rect, const NSDictionary* attributes) const;
  void drawAtPoint(NSPoint point, const NSDictionary* attributes) const;
  NSSize sizeWithAttributes(const NSDictionary* attributes) const;

 private:
  std::string text_;
};

// Plain-string forms of the drawing calls.
void NSStringDrawInRect(const std::string& text, NSRect rect, const NSDictionary* attributes);
