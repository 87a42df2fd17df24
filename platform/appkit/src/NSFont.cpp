// Fonts and string drawing.
#include <AppKit/NSColor.h>
#include <AppKit/NSFont.h>
#include <AppKit/NSGraphicsContext.h>
#include <AppKit/NSParagraphStyle.h>
#include <Foundation/NSDictionary.h>
#include <Foundation/NSString.h>

#include "UTF8Text.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <sstream>

namespace {

// The library handle stays null until faceForPattern() first needs it. The mutex guards both the
// handle and the map.
struct FaceLibrary {
  FT_Library library = nullptr;
  std::map<std::string, cairo_font_face_t*> faces;  // by pattern; live for the process
  std::mutex mutex;
};

FaceLibrary& library() {
  static FaceLibrary lib;
  return lib;
}

// Cairo identifies user data by the address of its key, so the contents do not matter but the
// object must have static lifetime.
const cairo_user_data_key_t kFaceKey{};

// The font file (and face index in it) that fontconfig picks for a pattern
// such as "DejaVu Sans:bold"; false when it knows no font at all. Each lookup
// loads a configuration of its own and destroys it: fontconfig's shared
// default configuration is never freed. Faces are cached, so this runs once
// per pattern (about 15 ms).
bool matchFont(const std::string& pattern, std::string* file, int* index) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  bool found = false;
  if (config && wanted) {
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
    // the second fills in properties the pattern leaves unset.
    FcConfigSubstitute(config, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, wanted, &result)) {
      FcChar8* path = nullptr;
      found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
      // The path belongs to the match, so it is copied before FcPatternDestroy frees it.
      if (found) *file = reinterpret_cast<const char*>(path);
      // A font without an index property is treated as the first face in its file.
      if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
      FcPatternDestroy(match);
    }
  }
  if (wanted) FcPatternDestroy(wanted);
  if (config) FcConfigDestroy(config);
  return found;
}

// The cairo face of the font fontconfig finds for the pattern, or cairo's own
// sans face when there is none.
cairo_font_face_t* faceForPattern(const std::string& pattern) {
  FaceLibrary& lib = library();
  // Held through the whole load, so two threads cannot load the same pattern twice or open faces
  // on the shared FreeType library at once.
  std::lock_guard lock(lib.mutex);
  auto found = lib.faces.find(pattern);
  if (found != lib.faces.end()) return found->second;
  cairo_font_face_t* face = nullptr;
  // A failed start leaves the handle null, so this pattern gets the fallback face and the next
  // uncached pattern tries again.
  if (!lib.library && FT_Init_FreeType(&lib.library) != 0) lib.library = nullptr;
  std::string file;
  int index = 0;
  FT_Face ft = nullptr;
  if (lib.library && matchFont(pattern, &file, &index) && FT_New_Face(lib.library, file.c_str(), index, &ft) == 0) {
    face = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // Cairo does not own the FT_Face it was given. Attaching it as user data frees it when cairo
    // destroys the face, not earlier, while glyphs could still be loaded from it.
    cairo_font_face_set_user_data(face, &kFaceKey, ft, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
  } else {
    face = cairo_toy_font_face_create(
        "sans-serif", CAIRO_FONT_SLANT_NORMAL,
        pattern.find("bold") != std::string::npos ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  // The map keeps the creating reference and callers get a borrowed pointer; NSFont takes a
  // reference of its own. The fallback face is stored too, so a pattern that failed is not looked
  // up again.
  lib.faces[pattern] = face;
  return face;
}

std::shared_ptr<NSFont> make(const std::string& name, const std::string& pattern, CGFloat size) {
  // Written as a negation so that NaN, like zero and negative sizes, selects the default size.
  if (!(size > 0)) size = NSFont::systemFontSize();
  return std::make_shared<NSFont>(name, size, faceForPattern(pattern));
}

struct Layout {
  std::shared_ptr<NSFont> font;
  std::shared_ptr<NSColor> color;
  NSTextAlignment alignment = NSNaturalTextAlignment;
};

// Collects what drawing needs from the attributes, with defaults for a null dictionary or missing
// entries: the system font at 12 points, black, and natural alignment. Font and colour are
// retained, so the layout does not depend on the dictionary staying alive.
Layout layoutFor(const NSDictionary* attributes) {
  Layout layout;
  if (attributes) {
    if (auto* font = attributes->objectForKeyOfClass<NSFont>(NSFontAttributeName)) layout.font = NSRetain(font);
    if (auto* color = attributes->objectForKeyOfClass<NSColor>(NSForegroundColorAttributeName))
      layout.color = NSRetain(color);
    if (auto* style = attributes->objectForKeyOfClass<NSParagraphStyle>(NSParagraphStyleAttributeName))
      layout.alignment = style->alignment();
  }
  if (!layout.font) layout.font = NSFont::systemFontOfSize(12);
  if (!layout.color) layout.color = NSColor::blackColor();
  return layout;
}

// Splits at newlines. Empty text still counts as one line, so it measures one line high. A final
// newline adds no line: "a\n" gives one, while "a\n\nb" gives three.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) result.push_back(line);
  if (result.empty()) result.emplace_back();
  return result;
}

// Measures with a scratch context so that no drawing context is needed.
struct Measure {
  // Must be declared before cr, because members are initialised in declaration order and cr is
  // created from this surface.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  explicit Measure(const NSFont& font) {
    cairo_set_font_face(cr, font.face());
    cairo_set_font_size(cr, font.pointSize());
  }
  ~Measure() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  double width(const std::string& text) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The advance, not the inked width, so trailing spaces count.
    return e.x_advance;
  }
  cairo_font_extents_t extents() {
    cairo_font_extents_t e;
    cairo_font_extents(cr, &e);
    return e;
  }
};

}  // namespace

// Takes its own reference to the face, which the destructor releases; the caller's reference is
// unaffected.
NSFont::NSFont(std::string name, CGFloat size, cairo_font_face_t* face)
    : name_(std::move(name)), size_(size), face_(cairo_font_face_reference(face)) {}

NSFont::~NSFont() { cairo_font_face_destroy(face_); }

namespace {
const char* const kSans = "DejaVu Sans";
const char* const kSansBold = "DejaVu Sans:bold";
const char* const kSansMono = "DejaVu Sans Mono";
}  // namespace

std::shared_ptr<NSFont> NSFont::systemFontOfSize(CGFloat size) { return make("DejaVuSans", kSans, size); }
std::shared_ptr<NSFont> NSFont::boldSystemFontOfSize(CGFloat size) { return make("DejaVuSans-Bold", kSansBold, size); }
std::shared_ptr<NSFont> NSFont::labelFontOfSize(CGFloat size) { return make("DejaVuSans", kSans, size); }
std::shared_ptr<NSFont> NSFont::userFixedPitchFontOfSize(CGFloat size) {
  return make("DejaVuSansMono", kSansMono, size);
}

// Accepts exact names only and returns null for others. The requested name is kept even when
// another family supplies the glyphs: "Helvetica" reports that name but draws with DejaVu Sans.
std::shared_ptr<NSFont> NSFont::fontWithName(const std::string& name, CGFloat size) {
  static const std::map<std::string, std::string> patterns = {
      {"DejaVuSans", kSans},
      {"DejaVuSans-Bold", kSansBold},
      {"DejaVuSansMono", kSansMono},
      {"DejaVuSansCondensed", "DejaVu Sans:condensed"},
      {"DejaVuSerif", "DejaVu Serif"},
      {"Helvetica", kSans},
      {"Helvetica-Bold", kSansBold},
      {"LucidaGrande", kSans},
      {"LucidaGrande-Bold", kSansBold},
      {"Monaco", kSansMono},
  };
  auto found = patterns.find(name);
  return found == patterns.end() ? nullptr : make(name, found->second, size);
}

CGFloat NSFont::ascender() const { return Measure(*this).extents().ascent; }
// Cairo gives the descent as a positive distance below the baseline; here it is returned as a
// negative offset.
CGFloat NSFont::descender() const { return -Measure(*this).extents().descent; }

std::shared_ptr<NSParagraphStyle> NSParagraphStyle::defaultParagraphStyle() {
  return std::make_shared<NSParagraphStyle>();
}

std::shared_ptr<NSMutableParagraphStyle> NSParagraphStyle::mutableCopy() const {
  auto copy = std::make_shared<NSMutableParagraphStyle>();
  copy->setAlignment(alignment_);
  return copy;
}

// The width is that of the widest line and the height is the font's line height times the line
// count, so three lines of height 14 give 42. Needs no current context.
NSSize NSString::sizeWithAttributes(const NSDictionary* attributes) const {
  Layout layout = layoutFor(attributes);
  Measure measure(*layout.font);
  double width = 0;
  auto all = lines(kv::validUTF8(text_));
  for (const auto& line : all) width = std::max(width, measure.width(line));
  return NSMakeSize(width, measure.extents().height * static_cast<double>(all.size()));
}

void NSString::drawInRect(NSRect rect, const NSDictionary* attributes) const {
  NSGraphicsContext* context = NSGraphicsContext::currentContext();
  if (!context || NSIsEmptyRect(rect)) return;
  Layout layout = layoutFor(attributes);
  cairo_t* cr = context->cairo();
  cairo_save(cr);
  cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
  cairo_clip(cr);
  layout.color->applyAsSource(*context);
  cairo_set_font_face(cr, layout.font->face());
  cairo_set_font_size(cr, layout.font->pointSize());
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // The first baseline lies one ascent below the top edge. With a rectangle from y 10 to 30 and an
  // ascent of 12 it is 18; at a line height of 14 the next is 4. Parts outside the rectangle are
  // cut by the clip.
  double baseline = NSMaxY(rect) - fe.ascent;
  // Invalid UTF-8 would put the cairo context into a lasting error state and stop later drawing,
  // so the text goes through kv::validUTF8 first.
  for (const auto& line : lines(kv::validUTF8(text_))) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, line.c_str(), &te);
    double x = rect.origin.x;
    if (layout.alignment == NSCenterTextAlignment)
      x += (rect.size.width - te.x_advance) / 2;
    else if (layout.alignment == NSRightTextAlignment)
      x += rect.size.width - te.x_advance;
    // Glyphs are drawn y down; user space here is y up.
    cairo_save(cr);
    // Moving the origin to the baseline before the flip mirrors the glyphs about their own
    // baseline, so they stay in place. The inner save and restore keeps the flip from building up
    // over lines.
    cairo_translate(cr, x, baseline);
    cairo_scale(cr, 1, -1);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, line.c_str());
    cairo_restore(cr);
    baseline -= fe.height;
  }
  cairo_restore(cr);
}

void NSString::drawAtPoint(NSPoint point, const NSDictionary* attributes) const {
  NSSize size = sizeWithAttributes(attributes);
  // The point is the lower left corner of the text block. drawInRect() clips, and glyph ink can
  // reach slightly past the advance, so the rectangle is one unit wider than measured.
  drawInRect(NSMakeRect(point.x, point.y, size.width + 1, size.height), attributes);
}

void NSStringDrawInRect(const std::string& text, NSRect rect, const NSDictionary* attributes) {
  NSString(text).drawInRect(rect, attributes);
}
