/*
 * Carries an alignment value in a read-only base class; code that wants to change it calls
 * mutableCopy and uses the setter that the subclass adds.
 */
#pragma once
// Paragraph alignment for string drawing, and the string attribute keys.
#include <Foundation/NSObject.h>

enum NSTextAlignment {
  NSLeftTextAlignment = 0,
  NSRightTextAlignment = 1,
  NSCenterTextAlignment = 2,
  NSJustifiedTextAlignment = 3,
  NSNaturalTextAlignment = 4
};

class NSMutableParagraphStyle;

class NSParagraphStyle : public NSObject {
 public:
  static std::shared_ptr<NSParagraphStyle> defaultParagraphStyle();
  NSTextAlignment alignment() const { return alignment_; }
  std::shared_ptr<NSMutableParagraphStyle> mutableCopy() const;

 protected:
  // Protected so the mutable subclass can write it. A base pointer may refer to a mutable style,
  // so the value can still change under its holder.
  NSTextAlignment alignment_ = NSNaturalTextAlignment;
};

class NSMutableParagraphStyle : public NSParagraphStyle {
 public:
  void setAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
};

inline constexpr const char* NSFontAttributeName = "NSFont";
inline constexpr const char* NSForegroundColorAttributeName = "NSColor";
inline constexpr const char* NSParagraphStyleAttributeName = "NSParagraphStyle";
