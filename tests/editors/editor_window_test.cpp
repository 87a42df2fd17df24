// kvhost edit end to end on an X server of the test's own (Xvfb), for the
// editor this test is built for: the user drags a point of envelope 1 and
// steps the panel's type pop-up with X11 input, or types into two fields,
// then closes the window; the saved preset holds what was changed.
#include "edit_window_steps.h"

namespace {

using namespace edit_window_steps;

TEST(KV_EDIT_WINDOW_SUITE, ADraggedPointAndAPanelChangeAreSaved) {
  xvfb_session::Xvfb server;
  if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  Folder folder;
  const std::string preset = folder.preset();

  // Under the leak checker of a sanitizer build the exit status is also the checker's verdict.
  pid_t editor = xvfb_session::spawn({KVHOST_PATH, "edit", KV_EFFECT, "--save", preset}, server.display);
  // The panel's type pop-up starts at x 304: its right arrow steps slot 1's type from 0 to 1.
  ASSERT_NO_FATAL_FAILURE(drag_point_step_popup_and_close(server.display, 304 + KV_TYPE_MENU_WIDTH));
  ASSERT_EQ(xvfb_session::wait_for(editor), 0);
  ASSERT_TRUE(fs::exists(preset));

  kvhost::HostedEffect effect(KV_COMPONENT);
  restore_saved(effect, preset);
  EXPECT_EQ(effect.parameter(5), 1.0f);  // Effect 1 Type, or Filter Type 1
  expect_dragged_point<KV_RECORD>(effect);
}

// Tab moves the focus to the next field and sends what was typed; closing
// the window ends the editing of the field that has the focus and sends its
// value before the preset is saved.
TEST(KV_EDIT_WINDOW_SUITE, ValuesTypedAndLeftByTabOrByClosingTheWindowAreSaved) {
  xvfb_session::Xvfb server;
  if (server.display.empty()) GTEST_SKIP() << "Xvfb is not available";
  Folder folder;
  const std::string preset = folder.preset();

  pid_t editor = xvfb_session::spawn({KVHOST_PATH, "edit", KV_EFFECT, "--save", preset}, server.display);
  ASSERT_NO_FATAL_FAILURE(type_two_levels_and_close(server.display));
  ASSERT_EQ(xvfb_session::wait_for(editor), 0);

  kvhost::HostedEffect effect(KV_COMPONENT);
  restore_saved(effect, preset);
  EXPECT_EQ(effect.parameter(0), 0.5f);   // Output Level, left by Tab
  EXPECT_EQ(effect.parameter(1), 0.25f);  // Wet/Dry Mix, left by closing the window
}

}  // namespace
