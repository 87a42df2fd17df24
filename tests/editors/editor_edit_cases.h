#pragma once
// Edits in an editor as cases of a parametrised test on the editor's
// fixture: each case prepares the editor, makes its edit while the fixture
// records, and checks the writes and what the editor shows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "editor_fixture.h"

template <class Editor>
struct EditCase {
  const char* name;
  std::function<void(Editor&)> prepare;  // before recording
  std::function<void(Editor&)> edit;
  std::vector<Write> writes;
  std::function<void(Editor&)> check = {};
};

template <class Editor>
struct EditCases : Editor, ::testing::WithParamInterface<EditCase<Editor>> {
  // The writes must be the case's when it lists some or has no check of its own.
  void run_case() {
    const EditCase<Editor>& c = this->GetParam();
    this->open_editor();
    if (c.prepare) c.prepare(*this);
    this->writes.clear();
    c.edit(*this);
    if (!c.writes.empty() || !c.check) {
      EXPECT_EQ(this->writes, c.writes);
    }
    if (c.check) c.check(*this);
  }
};
