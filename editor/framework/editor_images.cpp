// Draws an editor bundle's images as PNG files:
//   kv_editor_images DIR BACKGROUND R G B WIDTH HEIGHT
// writes DIR/BACKGROUND.png (a brushed-metal texture of the hue R G B, each
// 0..1, at WIDTH x HEIGHT pixels) and the kit's images DIR/tvs-on.png,
// DIR/tvs-off.png (the text slider's knob, pressed and released),
// DIR/red-bar.png and DIR/gold-bar.png (the envelope's point patterns).
// The texture comes from a fixed seed, so every build draws the same images.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

struct Colour {
  double r, g, b;
  Colour scaled(double f) const { return {r * f, g * f, b * f}; }
};

bool write(cairo_surface_t* surface, const std::string& path) {
  bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  if (!ok) std::fprintf(stderr, "kv_editor_images: cannot write %s\n", path.c_str());
  cairo_surface_destroy(surface);
  return ok;
}

// A soft vertical gradient with fine horizontal streaks: each row a slightly
// different brightness, and short brighter or darker runs along it.
bool draw_background(const std::string& path, Colour base, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
  Colour top = base.scaled(1.06), bottom = base.scaled(0.9);
  cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);

  std::mt19937 random(20261219u);
  std::uniform_real_distribution<double> shade(-1.0, 1.0);
  std::uniform_int_distribution<int> run(12, 160);
  cairo_set_line_width(cr, 1.0);
  for (int y = 0; y < height; ++y) {
    double row = 0.025 * shade(random);
    cairo_set_source_rgba(cr, row > 0 ? 1 : 0, row > 0 ? 1 : 0, row > 0 ? 1 : 0, row > 0 ? row : -row);
    cairo_move_to(cr, 0, y + 0.5);
    cairo_line_to(cr, width, y + 0.5);
    cairo_stroke(cr);
    for (int x = -run(random); x < width;) {
      int length = run(random);
      double streak = 0.04 * shade(random);
      cairo_set_source_rgba(cr, streak > 0 ? 1 : 0, streak > 0 ? 1 : 0, streak > 0 ? 1 : 0,
                            streak > 0 ? streak : -streak);
      cairo_move_to(cr, x, y + 0.5);
      cairo_line_to(cr, x + length, y + 0.5);
      cairo_stroke(cr);
      x += length + run(random) / 2;
    }
  }
  cairo_destroy(cr);
  return write(surface, path);
}

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A small ridged knob: lit from above when released, sunk and darker when
// pressed; three grip lines say it can be dragged up and down.
bool draw_knob(const std::string& path, bool pressed) {
  const int width = 14, height = 20;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  rounded_rectangle(cr, 0.5, 0.5, width - 1, height - 1, 3);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, height);
  double light = pressed ? 0.55 : 0.92, dark = pressed ? 0.42 : 0.68;
  cairo_pattern_add_color_stop_rgb(body, 0, pressed ? dark : light, pressed ? dark : light, pressed ? dark : light);
  cairo_pattern_add_color_stop_rgb(body, 1, pressed ? light : dark, pressed ? light : dark, pressed ? light : dark);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.32);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  for (int i = 0; i < 3; ++i) {
    double y = 6.5 + 3.0 * i;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_move_to(cr, 4, y);
    cairo_line_to(cr, width - 4, y);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.2 : 0.6);
    cairo_move_to(cr, 4, y + 1);
    cairo_line_to(cr, width - 4, y + 1);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  return write(surface, path);
}

// A tile with a vertical sheen of one colour, used as a pattern colour.
bool draw_bar(const std::string& path, Colour colour) {
  const int width = 4, height = 8;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, 0, height);
  Colour light = colour.scaled(1.15), dark = colour.scaled(0.75);
  cairo_pattern_add_color_stop_rgb(sheen, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(sheen, 0.5, colour.r, colour.g, colour.b);
  cairo_pattern_add_color_stop_rgb(sheen, 1, dark.r, dark.g, dark.b);
  cairo_set_source(cr, sheen);
  cairo_paint(cr);
  cairo_pattern_destroy(sheen);
  cairo_destroy(cr);
  return write(surface, path);
}

bool parse(const char* text, double lo, double hi, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0' && *value >= lo && *value <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  double r, g, b, width, height;
  if (argc != 8 || !parse(argv[3], 0, 1, &r) || !parse(argv[4], 0, 1, &g) || !parse(argv[5], 0, 1, &b) ||
      !parse(argv[6], 1, 4096, &width) || !parse(argv[7], 1, 4096, &height)) {
    std::fprintf(stderr, "usage: kv_editor_images DIR BACKGROUND R G B WIDTH HEIGHT\n");
    return 2;
  }
  std::string dir = std::string(argv[1]) + "/";
  bool ok = draw_background(dir + argv[2] + ".png", {r, g, b}, static_cast<int>(width), static_cast<int>(height));
  ok = draw_knob(dir + "tvs-on.png", true) && ok;
  ok = draw_knob(dir + "tvs-off.png", false) && ok;
  ok = draw_bar(dir + "red-bar.png", {0.82, 0.16, 0.12}) && ok;
  ok = draw_bar(dir + "gold-bar.png", {0.86, 0.66, 0.18}) && ok;
  return ok ? 0 : 1;
}
