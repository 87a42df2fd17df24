// kvhost edit end to end on an X server of the test's own (Xvfb): the user
// drags a point of envelope 1 and steps a panel pop-up with X11 input, then
// closes the window; the saved preset holds the new record and parameter,
// and kvhost render with it plays the drawn curve.
#include "wav_file.h"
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

}  // namespace
