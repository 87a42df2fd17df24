// Sequences between Dorn's editor and the effect: every edit sent with the
// next change counter, the editor's own records dropped when they come back,
// every other record shown; the 6020-byte export's level cubic.
#include "dorn_editor_fixture.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using Sequences = DornEditor;

// Two one-beat segments: up from 0 to 1 and back down to 0.
_KV_Dorn_Bezier_Sequence triangle(int32_t counter, float division) {
  _KV_Dorn_Bezier_Sequence r{};
  r.needs_update = counter;
  r.number_of_segments = 2;
  for (unsigned i = 0; i < kMaxSegments; ++i) r.segment_C[i] = r.segment_duration[i] = r.one_over_C[i] = 1.0f;
  r.segment_D[1] = 1.0f;
  r.segment_G[0] = 1.0f;
  r.segment_G[1] = -1.0f;
  r.segment_H[1] = 1.0f;
  r.running_sum_duration[0] = 1.0f;
  r.running_sum_duration[1] = r.sequence_duration = 2.0f;
  r.segment_beat_division = division;
  r.segment_file_version = 1;
  return r;
}

std::string beat_popup_title(const DornEditor& e, int n) {
  return e.hidden_button("hidden_beat_menu_" + std::to_string(n))->titleOfSelectedItem();
}

// A double click far from every point snaps nothing and sends the curve as it is.
void resend(DornEditor& e, int n) { e.click(e.on_envelope(n, 7.5, 1.3), 2); }

TEST_F(Sequences, OpeningWritesNothingAndLeavesEveryCounterAtZero) {
  std::vector<float> before;
  for (AudioUnitParameterID id = 0; id <= under_test.last_parameter; ++id) before.push_back(parameter(id));
  open_editor();
  EXPECT_TRUE(writes.empty());
  for (AudioUnitParameterID id = 0; id <= under_test.last_parameter; ++id) EXPECT_EQ(parameter(id), before[id]) << id;
  for (int n = 1; n <= 8; ++n) {
    add_segment(n);
    EXPECT_EQ(sequence(n).needs_update, 1) << n;  // the first edit sends counter 0 + 1
  }
}

TEST_F(Sequences, EveryDragStepSendsTheNextCounterAndItsEchoDoesNotResetTheDrag) {
  open_editor();
  send(NSLeftMouseDown, on_envelope(1, 1.0, 0.0));  // the effect's default: points at beats 0, 1, 2, level 0
  const float levels[] = {0.25f, 0.5f, 0.75f};
  for (int step = 0; step < 3; ++step) {
    send(NSLeftMouseDragged, on_envelope(1, 1.0, levels[step]));
    pump();  // the write's echo arrives here
    _KV_Dorn_Bezier_Sequence sent = sequence(1);
    EXPECT_EQ(sent.needs_update, step + 1);
    EXPECT_NEAR(sent.segment_H[1], levels[step], 0.02) << step;
  }
  send(NSLeftMouseUp, on_envelope(1, 1.0, 0.75));
  EXPECT_EQ(writes.size(), 3u);
}

TEST_F(Sequences, ARecordWithTheEditorsOwnCounterIsDroppedAndAPresetRecallReplacesEveryEnvelope) {
  for (unsigned n = 1; n <= 8; ++n) ASSERT_EQ(set_sequence(n, triangle(0, 4.0f)), noErr);
  UInt32 size = sizeof(CFPropertyListRef);
  CFPropertyListRef state = nullptr;
  ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size), noErr);

  open_editor();  // the records carry counter 0, as the editor's own cache does
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(beat_popup_title(*this, n), "1/8") << n;

  ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state),
            noErr);
  CFRelease(state);
  pump();
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(beat_popup_title(*this, n), "1/16") << n;
    resend(*this, n);
    _KV_Dorn_Bezier_Sequence shown = sequence(n);
    EXPECT_EQ(shown.needs_update, 1);
    EXPECT_EQ(shown.number_of_segments, 2u);
    EXPECT_NEAR(shown.segment_H[1], 1.0f, 1e-6) << n;  // the recalled curve's peak
    EXPECT_EQ(shown.segment_beat_division, 4.0f);
  }
}

struct DivisionCase {
  float division;
  const char* shown;
  float kept;
};

class Divisions : public DornEditor, public ::testing::WithParamInterface<DivisionCase> {};

TEST_P(Divisions, ARecordsDivisionIsKeptInRangeAndShownByTheNearestItem) {
  open_editor();
  ASSERT_EQ(set_sequence(2, triangle(40, GetParam().division)), noErr);
  pump();
  EXPECT_EQ(beat_popup_title(*this, 2), GetParam().shown);
  resend(*this, 2);
  EXPECT_EQ(sequence(2).segment_beat_division, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(DornEditor, Divisions,
                         ::testing::Values(DivisionCase{3.0f, "1/16", 3.0f}, DivisionCase{0.2f, "1/4", 1.0f},
                                           DivisionCase{20.0f, "1/4", 1.0f},
                                           DivisionCase{std::numeric_limits<float>::quiet_NaN(), "1/4", 1.0f},
                                           DivisionCase{0.25f, "Whole", 0.25f}, DivisionCase{16.0f, "1/64", 16.0f}));

TEST_F(Sequences, TheExportGivesTheLevelAsACubicInAbsoluteBeats) {
  open_editor();
  _KV_Dorn_Bezier_Sequence r = triangle(60, 1.0f);
  // Beats 0 to 2, levels 0 to 1 with handle levels 0 and 1; then beats 2 to 4, 1 to 0 with handles 1 and 0.
  const float c[] = {2, 2}, d[] = {0, 2}, e[] = {-2, 2}, f[] = {3, -3}, g[] = {0, 0}, h[] = {0, 1};
  for (int i = 0; i < 2; ++i) {
    r.segment_C[i] = c[i];
    r.segment_D[i] = d[i];
    r.segment_E[i] = e[i];
    r.segment_F[i] = f[i];
    r.segment_G[i] = g[i];
    r.segment_H[i] = h[i];
    r.segment_duration[i] = 2.0f;
    r.one_over_C[i] = 0.5f;
    r.running_sum_duration[i] = 2.0f * (i + 1);
  }
  r.sequence_duration = 4.0f;
  ASSERT_EQ(set_sequence(1, r), noErr);
  pump();
  resend(*this, 1);
  _KV_Dorn_Bezier_Sequence sent = sequence(1);
  EXPECT_NEAR(sent.segment_P[0], -0.25, 1e-5);
  EXPECT_NEAR(sent.segment_Q[0], 0.75, 1e-5);
  EXPECT_NEAR(sent.segment_R[0], 0.0, 1e-5);
  EXPECT_NEAR(sent.segment_S[0], 0.0, 1e-5);
  EXPECT_NEAR(sent.segment_P[1], 0.25, 1e-5);
  EXPECT_NEAR(sent.segment_Q[1], -2.25, 1e-5);
  EXPECT_NEAR(sent.segment_R[1], 6.0, 1e-5);
  EXPECT_NEAR(sent.segment_S[1], -4.0, 1e-5);
  auto level_at = [&](int i, float x) {
    return ((sent.segment_P[i] * x + sent.segment_Q[i]) * x + sent.segment_R[i]) * x + sent.segment_S[i];
  };
  EXPECT_NEAR(level_at(0, 1.0f), 0.5f, 1e-5);
  EXPECT_NEAR(level_at(1, 3.0f), 0.5f, 1e-5);
  for (unsigned i = 2; i < kMaxSegments; ++i)
    EXPECT_EQ(sent.segment_P[i] + sent.segment_Q[i] + sent.segment_R[i] + sent.segment_S[i], 0.0f) << i;
}

TEST_F(Sequences, TheDefaultCurveExportsDivisionTwoAndFileVersionOneAtTheirBytes) {
  for (unsigned n = 1; n <= 8; ++n) ASSERT_EQ(set_sequence(n, triangle(0, 4.0f)), noErr);
  open_editor();  // dropped: the editor keeps the curve of its set-up
  resend(*this, 1);
  _KV_Dorn_Bezier_Sequence sent = sequence(1);
  unsigned char bytes[sizeof sent];
  std::memcpy(bytes, &sent, sizeof sent);
  float division;
  uint32_t version;
  std::memcpy(&division, bytes + 6012, 4);
  std::memcpy(&version, bytes + 6016, 4);
  EXPECT_EQ(division, 2.0f);
  EXPECT_EQ(version, 1u);
  EXPECT_EQ(sent.needs_update, 1);
  EXPECT_EQ(sent.number_of_segments, 2u);
  EXPECT_EQ(sent.sequence_duration, 4.0f);  // end points at beats 0, 2 and 4
  for (unsigned i = 0; i < kMaxSegments; ++i)
    EXPECT_EQ(sent.segment_P[i] + sent.segment_Q[i] + sent.segment_R[i] + sent.segment_S[i], 0.0f) << i;
}

// An effect that answers with a record of another size gets its reply
// dropped as a failed read: the envelopes keep their set-up.
TEST_F(Sequences, AReplyOfAnotherSizeThanTheRecordIsAFailedRead) {
  AudioComponent short_records = nullptr;
  ASSERT_EQ(KVAudioComponentLoadBundle(KV_SHORT_RECORDS_COMPONENT_PATH, &short_records), noErr);
  AudioComponentInstance other = nullptr;
  ASSERT_EQ(AudioComponentInstanceNew(short_records, &other), noErr);
  factory = make_factory();
  ASSERT_TRUE(factory);
  view = factory->uiViewForAudioUnit(other, NSMakeSize(0, 0));
  ASSERT_TRUE(view);
  pump();
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(beat_popup_title(*this, n), "1/8") << n;
  auto pixels = view->bitmapImageRepForCachingDisplayInRect(view->bounds());
  view->cacheDisplayInRect(view->bounds(), *pixels);
  NSPoint peak = on_envelope(1, 1.0, 1.0);  // where the other record's curve would run
  auto background = pixels->pixelAtPoint(static_cast<int>(peak.x) + 40, static_cast<int>(peak.y));
  EXPECT_EQ(pixels->pixelAtPoint(static_cast<int>(peak.x), static_cast<int>(peak.y)), background);
  view.reset();
  factory.reset();
  AudioComponentInstanceDispose(other);
}

}  // namespace
