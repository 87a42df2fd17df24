/*
 * Exercises views inside windows that need no display: coordinate conversion, the order and
 * ownership of subviews, event routing, the responder chain and drawing. Most tests build a small
 * tree under a window's content view, send it events or mark areas dirty, then compare what a
 * RecordingView logged or which pixels the window's backing image holds. Painting happens when the
 * window is told to display, so a test has to mark, display and then look, in that order.
 */
#include "TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(ViewGeometry, ConvertsPointsThroughNestedViewsWithMovedAndScaledBounds) {
  auto window = makeWindow(400, 300);
  auto outer = std::make_shared<NSView>(NSMakeRect(50, 40, 200, 100));
  auto inner = std::make_shared<NSView>(NSMakeRect(10, 20, 100, 50));
  window->contentView()->addSubview(outer);
  outer->addSubview(inner);
  // inner shows bounds (5, 5) .. (55, 30): scale 2 each way.
  inner->setBounds(NSMakeRect(5, 5, 50, 25));

  // The origins add up to 50 + 10 = 60 and 40 + 20 = 60, and the bounds origin (5, 5) lands
  // exactly there.
  NSPoint base = inner->convertPointToView(NSMakePoint(5, 5), nullptr);
  EXPECT_EQ(base, NSMakePoint(60, 60));
  // The way back divides by the scale: (70 - 60) / 2 + 5 = 10 on both axes.
  EXPECT_EQ(inner->convertPoint(NSMakePoint(70, 70), nullptr), NSMakePoint(10, 10));
  // The second argument is the view the point comes from. In inner, (10, 10) lies 5 past the
  // bounds origin, so 10 after scaling; adding inner's frame origin (10, 20) gives (20, 30) in
  // outer.
  EXPECT_EQ(outer->convertPoint(NSMakePoint(10, 10), inner.get()), NSMakePoint(20, 30));
  EXPECT_EQ(inner->convertPoint(NSMakePoint(20, 30), outer.get()), NSMakePoint(10, 10));
  // Sizes take the scale but not the offset, so 10 becomes 20.
  NSRect r = inner->convertRectToView(NSMakeRect(5, 5, 10, 10), nullptr);
  EXPECT_EQ(r, NSMakeRect(60, 60, 20, 20));
}

TEST(ViewTree, AddSubviewPositionedMovesAPresentSubview) {
  auto parent = std::make_shared<NSView>(NSMakeRect(0, 0, 10, 10));
  auto a = std::make_shared<NSView>(), b = std::make_shared<NSView>(), c = std::make_shared<NSView>();
  parent->addSubview(a);
  parent->addSubview(b);
  parent->addSubview(c);
  // The order goes from a, b, c to a, c, b; the last subview is the topmost.
  parent->addSubview(c.get(), NSWindowAbove, a.get());  // moves, does not duplicate
  ASSERT_EQ(parent->subviews().size(), 3u);
  EXPECT_EQ(parent->subviews()[1], c);
  parent->addSubview(a);  // plain add of a present view moves it on top
  EXPECT_EQ(parent->subviews().back(), a);
  // Without a reference view, below means behind all siblings, so a goes from the last place to
  // the first.
  parent->addSubview(a, NSWindowBelow, nullptr);
  EXPECT_EQ(parent->subviews().front(), a);
  parent->addSubview(parent);  // a view never holds itself
  EXPECT_EQ(parent->subviews().size(), 3u);

  auto other = std::make_shared<NSView>();
  // A view has one superview at a time, so adding b here must also shorten the old parent's list.
  other->addSubview(b);  // taken from its old superview
  EXPECT_EQ(parent->subviews().size(), 2u);
  EXPECT_EQ(b->superview(), other.get());
}

TEST(ViewEvents, MouseDownGoesToTopmostViewAndItKeepsTheDragOutsideIt) {
  auto window = makeWindow();
  auto below = std::make_shared<RecordingView>(NSMakeRect(10, 10, 50, 50));
  auto above = std::make_shared<RecordingView>(NSMakeRect(30, 30, 50, 50));
  window->contentView()->addSubview(below);
  window->contentView()->addSubview(above);

  // The point (40, 40) lies in both frames, and the view added last wins. It then gets the drag
  // and the release in its own coordinates wherever they fall: 150 - 30 = 120 and 90 - 30 = 60,
  // then 160 and 5 - 30 = -25.
  send(*window, NSLeftMouseDown, {40, 40});
  send(*window, NSLeftMouseDragged, {150, 90});  // far outside both
  send(*window, NSLeftMouseUp, {190, 5});
  EXPECT_EQ(above->log, (std::vector<std::string>{"down", "drag 120,60", "up 160,-25"}));
  EXPECT_TRUE(below->log.empty());

  // Only the lower view covers (15, 15), as the upper one starts at 30. The right button holds on
  // to its view during a drag just as the left one does.
  send(*window, NSRightMouseDown, {15, 15});
  send(*window, NSRightMouseDragged, {100, 95});
  send(*window, NSRightMouseUp, {100, 95});
  EXPECT_EQ(below->log, (std::vector<std::string>{"rdown", "rdrag", "rup"}));

  // Reordering changes which view is on top.
  window->contentView()->addSubview(below, NSWindowAbove, above.get());
  send(*window, NSLeftMouseDown, {40, 40});
  EXPECT_EQ(below->log.back(), "down");
  // At (75, 75) only the upper view is hit, since the lower one ends at 60. The scroll goes to the
  // view under the pointer although the last press went to the other one.
  auto scroll = NSEvent::scrollEvent({75, 75}, 0, -2, 0, window.get());
  window->sendEvent(scroll.get());
  EXPECT_EQ(above->log.back(), "scroll -2");
  // Hiding takes the lower view out of hit testing, so the same point now finds the view behind
  // it. The event sent next carries no delta, hence "scroll 0".
  below->setHidden(true);
  send(*window, NSScrollWheel, {40, 40});
  EXPECT_EQ(above->log.back(), "scroll 0");
}

TEST(ViewEvents, TrackingRectanglesReportEnteredAndExited) {
  auto window = makeWindow();
  auto view = std::make_shared<RecordingView>(NSMakeRect(100, 0, 50, 50));
  window->contentView()->addSubview(view);
  // The view spans x 100 to 150 in the window. The moves below start outside, enter at 110 and
  // stay inside at 120, which must not report a second entry.
  NSTrackingRectTag tag = view->addTrackingRect(view->bounds(), view.get(), nullptr, false);
  ASSERT_NE(tag, 0);
  std::string t = std::to_string(tag);
  send(*window, NSMouseMoved, {10, 10});
  send(*window, NSMouseMoved, {110, 10});
  send(*window, NSMouseMoved, {120, 20});
  send(*window, NSLeftMouseDown, {120, 20});
  send(*window, NSLeftMouseDragged, {10, 10});
  // Leaving during a drag still reports the exit, and before the drag itself. The drag position is
  // relative to the view: 10 - 100 = -90.
  EXPECT_EQ(view->log, (std::vector<std::string>{"entered " + t, "down", "exited " + t, "drag -90,10"}));
  view->removeTrackingRect(tag);
  // This move would enter the rectangle again if its tag were still installed.
  send(*window, NSMouseMoved, {110, 10});
  EXPECT_EQ(view->log.size(), 4u);

  // A view outside any window installs nothing.
  auto loose = std::make_shared<RecordingView>(NSMakeRect(0, 0, 5, 5));
  EXPECT_EQ(loose->addTrackingRect(loose->bounds(), loose.get(), nullptr, false), 0);
}

TEST(ViewTree, ViewDidMoveToWindowFollowsTheSubtree) {
  auto window = makeWindow();
  auto parent = std::make_shared<RecordingView>(NSMakeRect(0, 0, 10, 10));
  auto child = std::make_shared<RecordingView>(NSMakeRect(0, 0, 5, 5));
  // The parent has no window yet, so this step must leave no entry in the child's log; the two
  // expected entries come from attaching and detaching the parent.
  parent->addSubview(child);
  window->contentView()->addSubview(parent);
  parent->removeFromSuperview();
  EXPECT_EQ(child->moves, (std::vector<std::string>{"in window", "out of window"}));
  EXPECT_EQ(child->window(), nullptr);
}

TEST(ViewResponders, KeyViewLoopAndFirstResponder) {
  auto window = makeWindow();
  std::vector<std::shared_ptr<RecordingView>> views;
  for (int i = 0; i < 3; ++i) {
    views.push_back(std::make_shared<RecordingView>(NSMakeRect(10 * i, 0, 10, 10)));
    views.back()->accepts = true;
    window->contentView()->addSubview(views.back());
  }
  views[0]->setNextKeyView(views[1].get());
  views[1]->setNextKeyView(views[2].get());
  views[2]->setNextKeyView(views[0].get());
  views[1]->accepts = false;  // skipped by the loop
  // Automatic recalculation would replace the links set by hand above.
  window->setAutorecalculatesKeyViewLoop(false);
  window->setInitialFirstResponder(views[0].get());
  window->makeKeyAndOrderFront(nullptr);
  EXPECT_EQ(window->firstResponder(), views[0].get());
  // Tab follows the loop from view 0 to view 1, which refuses the role, and so on to view 2. The
  // next tab closes the circle at view 0.
  type(*window, "\t");
  EXPECT_EQ(window->firstResponder(), views[2].get());
  type(*window, "\t");
  EXPECT_EQ(window->firstResponder(), views[0].get());
  EXPECT_EQ(views[1]->previousKeyView(), views[0].get());
  // A refusal leaves the current first responder in place.
  EXPECT_FALSE(window->makeFirstResponder(views[1].get()));
  EXPECT_EQ(window->firstResponder(), views[0].get());
  // A first responder that leaves the window hands the role back to the window.
  views[0]->removeFromSuperview();
  EXPECT_EQ(window->firstResponder(), window.get());
  window->orderOut(nullptr);
}

TEST(ViewDrawing, DrawRectGetsTheDirtyRectClippedToTheViewAndPaintsNothingElse) {
  auto window = makeWindow(100, 100);
  auto view = std::make_shared<RecordingView>(NSMakeRect(20, 20, 40, 40));
  view->fill = NSColor::redColor();
  window->contentView()->addSubview(view);
  window->displayIfNeeded();
  ASSERT_EQ(view->drawn.size(), 1u);
  EXPECT_EQ(view->drawn[0], NSMakeRect(0, 0, 40, 40));

  // The colour changes between the two passes, so each pixel tells which pass painted it last.
  view->fill = NSColor::blueColor();
  view->setNeedsDisplayInRect(NSMakeRect(30, -10, 30, 20));  // partly outside the view
  EXPECT_TRUE(view->needsDisplay());
  window->displayIfNeeded();
  ASSERT_EQ(view->drawn.size(), 2u);
  // The marked area runs from x 30 to 60 and y -10 to 10; cut to the 40 by 40 view it leaves x 30
  // to 40 and y 0 to 10. In the window that is x 50 to 60 and y 20 to 30, which is why (55, 25)
  // turns blue and (55, 45) does not.
  EXPECT_EQ(view->drawn[1], NSMakeRect(30, 0, 10, 10));
  EXPECT_FALSE(view->needsDisplay());

  auto pixels = window->backingImage();
  EXPECT_TRUE(near(pixels->pixelAtPoint(55, 25), 0, 0, 255, 255));  // inside the dirty part
  EXPECT_TRUE(near(pixels->pixelAtPoint(25, 25), 255, 0, 0, 255));  // still the first paint
  EXPECT_TRUE(near(pixels->pixelAtPoint(55, 45), 255, 0, 0, 255));
  window->displayIfNeeded();  // nothing dirty: nothing drawn
  EXPECT_EQ(view->drawn.size(), 2u);
}

TEST(ViewDrawing, CachingDisplayRendersTheSubtreeWithoutAWindow) {
  auto root = std::make_shared<RecordingView>(NSMakeRect(0, 0, 20, 20));
  auto child = std::make_shared<RecordingView>(NSMakeRect(10, 0, 10, 10));
  root->fill = NSColor::whiteColor();
  child->fill = NSColor::greenColor();
  root->addSubview(child);
  auto rep = root->bitmapImageRepForCachingDisplayInRect(root->bounds());
  root->cacheDisplayInRect(root->bounds(), *rep);
  EXPECT_TRUE(near(rep->pixelAtPoint(15, 5), 0, 255, 0, 255));
  EXPECT_TRUE(near(rep->pixelAtPoint(5, 5), 255, 255, 255, 255));
  // The child covers y 0 to 10 only, so above it the root shows through.
  EXPECT_TRUE(near(rep->pixelAtPoint(15, 15), 255, 255, 255, 255));

  // Sizes that are not numbers give a one-pixel image rather than a crash.
  auto odd = root->bitmapImageRepForCachingDisplayInRect(NSMakeRect(0, 0, NAN, -4));
  EXPECT_EQ(odd->pixelsWide(), 1);
  // The same fallback has to hold for a window's backing image, here with a width that is not a
  // number and a huge height.
  auto window = makeWindow(NAN, 1e30);
  window->contentView()->addSubview(root);
  window->display();
  EXPECT_EQ(window->backingImage()->pixelsWide(), 1);
}

TEST(ViewDrawing, AFractionalDirtyRectangleRepaintsItsEdgePixelsWhole) {
  auto window = makeWindow(40, 40);
  auto view = std::make_shared<RecordingView>(NSMakeRect(0, 0, 40, 40));
  view->fill = NSColor::redColor();
  window->contentView()->addSubview(view);
  window->displayIfNeeded();
  // The area spans 10.25 to 15.75 across and 10.5 to 15.75 up, so pixels 10 and 15 are only partly
  // covered. The comparison below is exact, because a blended edge would differ from pure red only
  // a little.
  view->setNeedsDisplayInRect(NSMakeRect(10.25, 10.5, 5.5, 5.25));
  window->displayIfNeeded();
  auto pixels = window->backingImage();
  for (int at : {10, 15}) {
    EXPECT_EQ(pixels->pixelAtPoint(at, 12), (NSBitmapImageRep::Pixel{255, 0, 0, 255})) << "x " << at;
    EXPECT_EQ(pixels->pixelAtPoint(12, at), (NSBitmapImageRep::Pixel{255, 0, 0, 255})) << "y " << at;
  }
}

TEST(ViewTree, ObjectsOutsideASharedPointerAreNeverHeldAsIfOwned) {
  NSView onStack(NSMakeRect(0, 0, 10, 10));
  // No shared pointer owns an object on the stack, so there is no ownership to share. Null is the
  // answer, since a pointer that believed it owned the object would delete stack memory.
  EXPECT_EQ(NSRetain(&onStack), nullptr);
  auto parent = std::make_shared<NSView>(NSMakeRect(0, 0, 20, 20));
  parent->addSubview(&onStack);
  EXPECT_TRUE(parent->subviews().empty());
  NSControl control(NSMakeRect(0, 0, 10, 10));
  NSObject target;
  control.setTarget(&target);
  EXPECT_EQ(control.target(), nullptr);
  auto held = std::make_shared<NSView>();
  auto retained = NSRetain(held.get());
  EXPECT_EQ(retained.get(), held.get());
  // The retained pointer joins the existing owner's count instead of starting one of its own,
  // which would destroy the object twice.
  EXPECT_EQ(held.use_count(), 2);
}
