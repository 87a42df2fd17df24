// kvhost edit end to end on an X server of the test's own (Xvfb), for the
// editor this test is built for: the user drags a point of envelope 1 and
// steps the panel's type pop-up with X11 input, then closes the window; the
// saved preset holds the new record and parameter.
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

}  // namespace
