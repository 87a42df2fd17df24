// kvhost edit end to end on an X server of the test's own (Xvfb): the user
// drags a point of envelope 1 and steps a panel pop-up with X11 input, then
// closes the window; the saved preset holds the new record and parameter,
// and kvhost render with it plays the drawn curve. kvhost snapshot draws
// what the window shows.
#include "wav_file.h"

#include <AppKit/NSImage.h>
// Last: it brings Xlib, whose macros (None, Bool) clash with names in other headers.
#include "edit_window_steps.h"

namespace {

using namespace edit_window_steps;

TEST(DornEditWindow, DraggedPointAndPanelChangeAreSavedAndPlayed) {
  xvfb_session::Xvfb server;
  if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  Folder folder;
  const std::string preset = folder.preset();

  // Sequence 1 plays its curve.
  pid_t editor = xvfb_session::spawn({KVHOST_PATH, "edit", "Dorn", "--set", "53=2", "--save", preset}, server.display);
  // The stages pop-up (frame 800, 32, 96 x 22): its right arrow makes "One" "Two".
  ASSERT_NO_FATAL_FAILURE(drag_point_step_popup_and_close(server.display, 800 + 96));
  ASSERT_EQ(xvfb_session::wait_for(editor), 0);
  ASSERT_TRUE(fs::exists(preset));

  // One second of constant 0.5 through the effect with the saved preset: slot 1
  // passes the input scaled by envelope 1 at tempo 120, so beat 1 (0.5 s)
  // plays the dragged level and beats 0 and 2 silence.
  kvhost::AudioClip input;
  input.channels.assign(1, std::vector<float>(44100, 0.5f));
  const fs::path in = folder.path / "in.wav", out = folder.path / "out.wav";
  kvhost::write_wav(in, input);
  ASSERT_EQ(
      xvfb_session::wait_for(xvfb_session::spawn(
          {KVHOST_PATH, "render", "Dorn", "-i", in.string(), "-o", out.string(), "--preset", preset}, server.display)),
      0);
  kvhost::AudioClip played = kvhost::read_wav(out);
  ASSERT_GE(played.frame_count(), 44100u);
  EXPECT_NEAR(played.channels[0][22050], 0.5f * kDraggedLevel, 0.05);
  EXPECT_NEAR(played.channels[0][64], 0.0f, 0.01);
  EXPECT_NEAR(played.channels[0][44000], 0.0f, 0.01);

  // The dragged point's record and the panel's change (Effect 1 Stages "Two").
  kvhost::HostedEffect effect(KV_COMPONENT);
  restore_saved(effect, preset);
  EXPECT_EQ(effect.parameter(9), 1.0f);
  EXPECT_EQ(effect.parameter(53), 2.0f);
  expect_dragged_point<_KV_Dorn_Bezier_Sequence>(effect);
}

// The pixels of the window that differ from the snapshot's, once the window
// shows what it will (its controls follow the effect's events first): 0 when
// the two agree. Every pixel of the snapshot must be opaque; the colours may
// differ by the rounding of antialiased edges, at most 8 in a channel: the
// window repaints only what changed, and cairo rasterises an edge a little
// differently under another clip.
size_t pixels_unlike_the_window(Display* d, Window window, const NSBitmapImageRep& snapshot) {
  using namespace xvfb_session;
  auto near = [](unsigned long shown, int shift, uint8_t drawn) {
    return std::abs(static_cast<int>((shown >> shift) & 0xff) - drawn) <= 8;
  };
  size_t unlike = 0;
  for (int attempt = 0; attempt < 500; ++attempt, usleep(20000)) {
    XImage* image = XGetImage(d, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    unlike = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        NSBitmapImageRep::Pixel p = snapshot.pixelAt(x, y);
        unsigned long shown = XGetPixel(image, x, y);
        unlike += p.a != 255 || !near(shown, 16, p.r) || !near(shown, 8, p.g) || !near(shown, 0, p.b);
      }
    XDestroyImage(image);
    if (unlike == 0) break;
  }
  return unlike;
}

TEST(DornEditWindow, TheSnapshotIsWhatTheWindowShows) {
  xvfb_session::Xvfb server;
  if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  Folder folder;
  const std::string png = (folder.path / "view.png").string(), demo = KV_PRESETS_DIR "/Dorn-Demo.aupreset";
  ASSERT_EQ(xvfb_session::wait_for(
                xvfb_session::spawn({KVHOST_PATH, "snapshot", "Dorn", "--preset", demo, "-o", png}, server.display)),
            0);
  auto image = NSImage::imageWithContentsOfFile(png);
  ASSERT_TRUE(image);
  auto snapshot = image->bitmap();
  ASSERT_EQ(snapshot->pixelsWide(), xvfb_session::kWidth);
  ASSERT_EQ(snapshot->pixelsHigh(), xvfb_session::kHeight);

  Display* d = XOpenDisplay(server.display.c_str());
  ASSERT_TRUE(d);
  // The pointer off the window, where it lights no envelope's grid.
  XWarpPointer(d, 0, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0);
  XSync(d, False);
  pid_t editor = xvfb_session::spawn({KVHOST_PATH, "edit", "Dorn", "--preset", demo}, server.display);
  Window window = xvfb_session::drawn_editor(d);
  ASSERT_NE(window, 0u);
  EXPECT_EQ(pixels_unlike_the_window(d, window, *snapshot), 0u);
  xvfb_session::close_window(d, window);
  XCloseDisplay(d);
  EXPECT_EQ(xvfb_session::wait_for(editor), 0);
}

}  // namespace
