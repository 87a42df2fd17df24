#pragma once
// Fonts from the DejaVu family, found through fontconfig.
#include <Foundation/NSGeometry.h>
#include <Foundation/NSObject.h>

typedef struct _cairo_font_face cairo_font_face_t;

class NSFont : public NSObject {
 public:
  NSFont(std::string name, CGFloat size, cairo_font_face_t* face);
  ~NSFont() override;
  static std::shared_ptr<NSFont> systemFontOfSize(CGFloat size);
  static std::shared_ptr<NSFont> boldSystemFontOfSize(CGFloat size);
  static std::shared_ptr<NSFont> labelFontOfSize(CGFloat size);
  static std::shared_ptr<NSFont> userFixedPitchFontOfSize(CGFloat size);
  // Known names: the DejaVu faces ("DejaVuSans", "DejaVuSans-Bold",
  // "DejaVuSansMono", ...) and "Helvetica", "LucidaGrande" as aliases; nil otherwise.
  static std::shared_ptr<NSFont> fontWithName(const std::string& name, CGFloat size);
  static CGFloat systemFontSize() { return 13; }
  static CGFloat labelFontSize() { return 10; }

  const std::string& fontName() const { return name_; }
  CGFloat pointSize() const { return size_; }
  CGFloat ascender() const;
  CGFloat descender() const;  // negative
  cairo_font_face_t* face() const { return face_; }

 private:
  std::string name_;
  CGFloat size_;
  cairo_font_face_t* face_;
};
