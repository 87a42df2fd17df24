/*
 * Drives text fields, check boxes, pop-ups and matrices in a test window with synthetic mouse and
 * key events, then checks their values and the actions they sent. The fixture's `add` connects
 * each control to one shared `Target`, so its lists collect the actions of all controls in a test
 * in the order sent. Values set from code must leave those lists empty, while user input adds
 * entries. A field's formatter also decides whether edited text may be committed and the focus may
 * move on.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Logs the sender's string value at the moment of the action, so a test sees whether the control
// had its new value before it sent. Entry i of `calls` and entry i of `senders` belong to the same
// action.
struct Target : NSObject {
  std::vector<std::string> calls;
  std::vector<NSObject*> senders;
  void changed(NSControl* sender) {
    calls.push_back(sender ? sender->stringValue() : "nil");
    senders.push_back(sender);
  }
};

// GoogleTest builds a new fixture for each test, so the window and the recorded actions start
// afresh.
struct ControlsFixture : ::testing::Test {
  std::shared_ptr<NSWindow> window = makeWindow(300, 100);
  std::shared_ptr<Target> target = std::make_shared<Target>();

  template <class T>
  std::shared_ptr<T> add(NSRect frame) {
    auto control = std::make_shared<T>(frame);
    control->setTarget(target.get());
    control->setAction(&Target::changed);
    window->contentView()->addSubview(control);
    return control;
  }

  // Both bounds are inclusive: with range(-1, 1) the text "-1" is accepted and "-1.01" is not.
  std::shared_ptr<NSNumberFormatter> range(double lo, double hi) {
    auto f = std::make_shared<NSNumberFormatter>();
    f->setMinimum(NSNumber::numberWithDouble(lo));
    f->setMaximum(NSNumber::numberWithDouble(hi));
    return f;
  }
};
}  // namespace

TEST_F(ControlsFixture, ValuesSetFromCodeSendNoAction) {
  auto field = add<NSTextField>(NSMakeRect(0, 0, 80, 20));
  field->setFloatValue(0.7f);
  EXPECT_EQ(field->stringValue(), "0.7");
  EXPECT_FLOAT_EQ(field->floatValue(), 0.7f);
  field->setStringValue("12.5 dB");
  // Without a formatter the field takes any text, and its float value comes from the leading
  // number, ignoring the unit.
  EXPECT_FLOAT_EQ(field->floatValue(), 12.5f);
  field->setFormatter(range(0, 1));
  field->setFloatValue(0.25f);
  EXPECT_EQ(field->stringValue(), "0.25");
  auto box = add<NSButton>(NSMakeRect(100, 0, 80, 20));
  box->setButtonType(NSSwitchButton);
  box->setState(NSOnState);
  EXPECT_EQ(box->floatValue(), 1.0f);
  auto popUp = add<NSPopUpButton>(NSMakeRect(200, 0, 80, 20));
  popUp->addItemsWithTitles({"Lowpass", "Bandpass"});
  popUp->selectItemAtIndex(1);
  // One check covers every setter above, since the field, the check box and the pop-up share this
  // target.
  EXPECT_TRUE(target->calls.empty());
  EXPECT_TRUE(NSRetain(target.get()));
  EXPECT_EQ(field->target(), target.get());  // retained by the control
}

TEST_F(ControlsFixture, TextFieldEditsOneLineAndSendsItsActionOnReturn) {
  auto field = add<NSTextField>(NSMakeRect(10, 10, 80, 20));
  field->setFormatter(range(0, 16000));
  field->setFloatValue(440);
  send(*window, NSLeftMouseDown, {20, 20});
  send(*window, NSLeftMouseUp, {20, 20});
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(window->firstResponder(), field.get());
  type(*window, "1");  // replaces the selected text
  type(*window, "2");
  type(*window, "x");
  type(*window, std::string(1, NSDeleteCharacter));
  type(*window, "5");
  EXPECT_EQ(field->editedText(), "125");
  EXPECT_TRUE(target->calls.empty());
  type(*window, "\r");
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(target->calls, std::vector<std::string>{"125"});
  EXPECT_EQ(target->senders[0], field.get());
  EXPECT_FLOAT_EQ(field->floatValue(), 125.f);

  // Typing again starts a new edit; Escape throws it away.
  type(*window, "9");
  EXPECT_EQ(field->editedText(), "9");
  type(*window, std::string(1, NSEscapeCharacter));
  // Escape restores the last committed value and sends nothing, so the one action is still that of
  // Return.
  EXPECT_FLOAT_EQ(field->floatValue(), 125.f);
  EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(ControlsFixture, NumberFormatterRefusesWhatIsNotAFiniteNumberInRange) {
  auto formatter = range(-1, 1);
  struct Case {
    const char* text;
    bool accepted;
  };
  // Surrounding blanks, a sign and a missing leading zero are allowed. "0x1" and "1e0" would both
  // be 1, inside the range, so they are refused for their notation and not for their value.
  for (Case c : {Case{"0.5", true},
                 {"-1", true},
                 {" 1.0 ", true},
                 {"+.25", true},
                 {"1.5", false},
                 {"-1.01", false},
                 {"nan", false},
                 {"NaN", false},
                 {"inf", false},
                 {"-infinity", false},
                 {"0x1", false},
                 {"1e0", false},
                 {"", false},
                 {"-", false},
                 {".", false},
                 {"0.5x", false},
                 {"1,0", false},
                 {"0..5", false}}) {
    EXPECT_EQ(formatter->numberFromString(c.text) != nullptr, c.accepted) << c.text;
  }
  // With no bounds set, finiteness is still required: 400 nines exceed the largest double, about
  // 1.8e308.
  auto open = std::make_shared<NSNumberFormatter>();
  EXPECT_TRUE(open->numberFromString("123456789"));
  EXPECT_FALSE(open->numberFromString(std::string(400, '9')));  // overflows to infinity
  open->setMaximumFractionDigits(2);
  EXPECT_EQ(open->stringFromNumber(*NSNumber::numberWithDouble(3.14159)), "3.14");
  // Rounded to two digits this is negative zero; neither the minus sign nor the trailing zeros may
  // appear.
  EXPECT_EQ(open->stringFromNumber(*NSNumber::numberWithDouble(-0.001)), "0");
}

TEST_F(ControlsFixture, RefusedTextKeepsEditingAndLeavingTheFieldEndsIt) {
  auto first = add<NSTextField>(NSMakeRect(10, 10, 80, 20));
  auto second = add<NSTextField>(NSMakeRect(100, 10, 80, 20));
  first->setFormatter(range(0, 1));
  first->setFloatValue(0.5f);
  first->setNextKeyView(second.get());
  send(*window, NSLeftMouseDown, {20, 20});
  // The two texts fail for different reasons: "nan" is not a number to the formatter, while "2" is
  // one but lies above the maximum of 1.
  for (const char* text : {"nan", "2"}) {
    type(*window, std::string(1, NSDeleteCharacter));
    type(*window, text);
    type(*window, "\r");
    EXPECT_TRUE(first->isEditing()) << text;
    type(*window, "\t");  // leaving is refused as well
    EXPECT_EQ(window->firstResponder(), first.get()) << text;
    // The point lies inside the second field, so this tries to take the focus by mouse after Tab
    // has failed.
    send(*window, NSLeftMouseDown, {110, 20});
    EXPECT_EQ(window->firstResponder(), first.get()) << text;
    // Three deletions empty the longer text, "nan"; after "2" the surplus ones meet an empty
    // field. Either way the next text typed stands alone.
    for (int i = 0; i < 3; ++i) type(*window, std::string(1, NSDeleteCharacter));
  }
  EXPECT_TRUE(target->calls.empty());
  EXPECT_FLOAT_EQ(first->floatValue(), 0.5f);
  type(*window, "0.75");
  type(*window, "\t");  // leaving by the key-view loop ends editing and sends
  EXPECT_EQ(window->firstResponder(), second.get());
  EXPECT_EQ(target->calls, std::vector<std::string>{"0.75"});
  // Receiving the focus through Tab starts editing at once, without a click.
  EXPECT_TRUE(second->isEditing());
  send(*window, NSLeftMouseDown, {20, 20});  // leaving by a click sends too
  // Nothing was typed into the second field, yet losing the focus sends its action as well.
  EXPECT_EQ(target->calls.size(), 2u);
  EXPECT_EQ(target->senders[1], second.get());
}

// Neither the click nor the key that follows may reach a disabled field, so its text stays empty.
TEST_F(ControlsFixture, DisabledFieldsAreNotEdited) {
  auto field = add<NSTextField>(NSMakeRect(10, 10, 80, 20));
  field->setEnabled(false);
  send(*window, NSLeftMouseDown, {20, 20});
  type(*window, "5");
  EXPECT_FALSE(field->isEditing());
  EXPECT_EQ(field->stringValue(), "");
}

TEST_F(ControlsFixture, CheckBoxToggleOnClickAndSendsItsAction) {
  auto box = add<NSButton>(NSMakeRect(10, 10, 80, 20));
  box->setButtonType(NSSwitchButton);
  send(*window, NSLeftMouseDown, {15, 15});
  send(*window, NSLeftMouseUp, {15, 15});
  EXPECT_EQ(box->state(), NSOnState);
  send(*window, NSLeftMouseDown, {15, 15});
  send(*window, NSLeftMouseUp, {150, 15});  // released outside: no click
  EXPECT_EQ(box->state(), NSOnState);
  // Only the completed click sent an action, and the logged "1" shows that the state had changed
  // before the action went out.
  EXPECT_EQ(target->calls, std::vector<std::string>{"1"});
  box->setEnabled(false);
  // A click made from code respects the disabled state too; otherwise the box would now be off.
  box->performClick(nullptr);
  EXPECT_EQ(box->state(), NSOnState);
}

TEST_F(ControlsFixture, PopUpRunsItsMenuModallyThroughTheHeadlessChooser) {
  auto popUp = add<NSPopUpButton>(NSMakeRect(10, 10, 80, 20));
  EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
  for (const char* title : {"Whole", "1/2", "1/4", "1/8"}) popUp->addItemWithTitle(title);
  // The first item added to an empty pop-up becomes the selected one, so the index goes from -1 to
  // 0 without a call to select it.
  EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
  popUp->selectItemAtIndex(3);
  // -2 is neither an item index nor the "no selection" value -1, so it would remain visible if the
  // chooser were never called.
  NSInteger offered = -2;
  // The chooser plays the user: it gets the menu and the highlighted row, and the index it returns
  // is the pick. Here row 3 is highlighted and 1 is returned, so the title becomes "1/2".
  NSMenu::setHeadlessChooser([&](const NSMenu& menu, NSInteger highlighted) {
    offered = highlighted;
    EXPECT_EQ(menu.numberOfItems(), 4);
    return NSInteger{1};
  });
  popUp->cell()->performClickWithFrame(popUp->frame(), window->contentView().get());
  EXPECT_EQ(offered, 3);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "1/2");
  EXPECT_EQ(target->calls, std::vector<std::string>{"1/2"});

  // Choosing nothing, or an index that is not there, changes nothing and sends nothing.
  for (NSInteger answer : {NSInteger{-1}, NSInteger{4}, NSInteger{99}}) {
    // 4 is the first index past the four items, which tests the upper bound exactly; 99 is far
    // beyond it.
    NSMenu::setHeadlessChooser([answer](const NSMenu&, NSInteger) { return answer; });
    send(*window, NSLeftMouseDown, {20, 20});
  }
  // The chooser is static and would outlive this test, so it is removed here. The click after it
  // shows that a menu without a chooser picks nothing.
  NSMenu::setHeadlessChooser(nullptr);
  send(*window, NSLeftMouseDown, {20, 20});
  EXPECT_EQ(popUp->indexOfSelectedItem(), 1);
  EXPECT_EQ(target->calls.size(), 1u);

  // The selection belongs to the item and not to its index: removing the item before it leaves
  // "1/2" selected.
  popUp->removeItemAtIndex(0);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "1/2");
  popUp->removeAllItems();
  EXPECT_EQ(popUp->indexOfSelectedItem(), -1);
  EXPECT_EQ(popUp->titleOfSelectedItem(), "");
}

TEST_F(ControlsFixture, MatrixSelectsTheClickedColumnAndSendsItsAction) {
  auto matrix = add<NSMatrix>(NSMakeRect(0, 50, 160, 20));
  matrix->renewRows(1, 8);
  matrix->selectCellAtRow(0, 0);
  EXPECT_TRUE(target->calls.empty());
  send(*window, NSLeftMouseDown, {65, 60});  // column 3 (20 px per column)
  EXPECT_EQ(matrix->selectedColumn(), 3);
  EXPECT_EQ(matrix->selectedRow(), 0);
  EXPECT_EQ(target->senders, std::vector<NSObject*>{matrix.get()});
  // Only one cell is on at a time: selecting column 3 turns off column 0, which was selected from
  // code.
  EXPECT_EQ(matrix->cellAtRow(0, 3)->state(), 1);
  EXPECT_EQ(matrix->cellAtRow(0, 0)->state(), 0);
  // Columns run from 0 to 7, so 9 clears the selection instead of keeping the old one, and it
  // sends no action.
  matrix->selectCellAtRow(0, 9);
  EXPECT_EQ(matrix->selectedColumn(), -1);

  // The right arrow steps the selection; a matrix without cells has nothing to step to.
  const std::string right = "\xEF\x9C\x83";
  type(*window, right);
  // From no selection (-1) the step lands on column 0. This is the second action, after the click.
  EXPECT_EQ(matrix->selectedColumn(), 0);
  EXPECT_EQ(target->senders.size(), 2u);
  matrix->renewRows(0, 8);
  type(*window, right);
  EXPECT_EQ(matrix->selectedColumn(), -1);
  EXPECT_EQ(target->senders.size(), 2u);
}

// While typing, the caret (a dark column as tall as the field's text area)
// sits just after the last character wherever the field's alignment puts the
// text: "1234" typed into a 64 px field.
TEST_F(ControlsFixture, TheCaretFollowsTheTextsAlignment) {
  for (NSTextAlignment alignment : {NSLeftTextAlignment, NSCenterTextAlignment, NSRightTextAlignment}) {
    auto field = add<NSTextField>(NSMakeRect(100, 40, 64, 22));
    field->setAlignment(alignment);
    send(*window, NSLeftMouseDown, {110, 50});
    type(*window, "1234");
    window->display();
    auto pixels = window->backingImage();
    int caret = -1, ink_right = -1;
    // The scan leaves out the field's outermost columns, 100 and 163, so its edges are not taken
    // for the caret.
    for (int x = 101; x < 163; ++x) {
      int dark = 0;
      for (int y = 40; y < 62; ++y) dark += pixels->pixelAtPoint(x, y).r < 60;
      // At least 14 dark pixels in the 22 rows mark the caret; a column with fewer counts as digit
      // ink. Scanning left to right leaves the rightmost ink column in `ink_right`.
      if (dark >= 14)
        caret = x;
      else if (dark > 0)
        ink_right = x;
    }
    // The two bounds also catch a failed search: without a caret the difference is at most 0, and
    // without ink it is far above 3.
    EXPECT_GE(caret - ink_right, 1) << "alignment " << alignment;
    EXPECT_LE(caret - ink_right, 3) << "alignment " << alignment;
    // The next alignment puts its field at the same place, so this one must go first.
    field->removeFromSuperview();
  }
}

// Leaving a field whose text was not touched keeps its value, also text set
// from code that its formatter would not read, and sends the action.
TEST_F(ControlsFixture, AnUntouchedFieldLetsTheFocusGo) {
  auto off = add<NSTextField>(NSMakeRect(10, 10, 80, 20));
  auto next = add<NSTextField>(NSMakeRect(100, 10, 80, 20));
  off->setFormatter(range(0, 1000));
  // Text set from code bypasses the formatter, which could not read "Off" as a number. Only edited
  // text has to pass it, so Tab works here although it is refused for a typed "nan".
  off->setStringValue("Off");
  send(*window, NSLeftMouseDown, {20, 20});
  window->display();  // drawn with its text selected
  type(*window, "\t");
  EXPECT_EQ(window->firstResponder(), next.get());
  EXPECT_EQ(off->stringValue(), "Off");
  EXPECT_EQ(target->calls, std::vector<std::string>{"Off"});
  EXPECT_TRUE(off->needsDisplay());  // to be drawn again without the selection
}
