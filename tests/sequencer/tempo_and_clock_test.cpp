/*
 * Checks when control updates fall due and how the tempo is chosen between the host and the Tempo
 * parameter. The clock tests compare the calls on which tick returns true with the period set. The
 * follower tests change the fake host, run update with a snapshot of it, then look at the followed
 * tempo and the events the host recorded. The follower remembers earlier updates, so their order
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "control_clock.h"
#include "engine_fixture.h"
#include "tempo_follower.h"

namespace {

TEST(ControlClock, PeriodFormula) {
  // The period is rate * 0.05 / frames, rounded: 4.31 gives 4, and 8192 frames give 0.27 and so 0.
  EXPECT_EQ(control_period_for(44100.0, 512), 4u);
  EXPECT_EQ(control_period_for(48000.0, 1156), 2u);
  EXPECT_EQ(control_period_for(44100.0, 8192), 0u);
  EXPECT_EQ(control_period_for(48000.0, 960), 2u);  // 2.5 rounds to even
}

TEST(ControlClock, TicksOnEveryPeriodPlusOneCalls) {
  KV_Control_Clock clock;
  clock.set_period(4);
  // make_due lets the very first call tick. After that four calls pass without a tick before the
  // next one.
  clock.make_due();
  std::vector<int> due;
  for (int call = 1; call <= 12; ++call)
    if (clock.tick()) due.push_back(call);
  EXPECT_EQ(due, (std::vector<int>{1, 6, 11}));
  // With period 0 no calls are skipped, so every tick is due.
  clock.set_period(0);
  EXPECT_TRUE(clock.tick());
  EXPECT_TRUE(clock.tick());
}

class TempoFollower : public ::testing::Test {
 protected:
  void SetUp() override { host.parameters[kParam_SyncWithHost] = 1.0f; }
  void update() { follower.update(host.snapshot(), host); }
  unsigned tempo_events() {
    return unsigned(std::count(host.announced.begin(), host.announced.end(), unsigned(kParam_Tempo)));
  }
  Fake_Host host;
  KV_Tempo_Follower follower;
};

TEST_F(TempoFollower, FollowsTheHostWithOneTempoEvent) {
  host.reported_tempo = 130.0;
  update();
  EXPECT_EQ(follower.current_tempo(), 130.0);
  EXPECT_EQ(host.parameters[kParam_Tempo].load(), 130.0f);
  EXPECT_EQ(host.announced, std::vector<unsigned>{kParam_Tempo});
  // The product is formed in double and rounded to float once. Another order of rounding could
  // miss exact equality.
  EXPECT_EQ(beats_per_sample(1.0f / 44100.0f, follower.current_tempo()),
            float(double(1.0f / 44100.0f) * 130.0 * (1.0 / 60.0)));
  // Within 0.001 BPM: no event; the tempo stays.
  host.reported_tempo = 130.0005;
  update();
  EXPECT_EQ(tempo_events(), 1u);
  EXPECT_EQ(follower.current_tempo(), 130.0);
  // Just beyond it: followed, with a second event.
  host.reported_tempo = 130.002;
  // The distance is taken from the tempo in use, still 130, so 0.002 is over the limit of 0.001.
  update();
  EXPECT_EQ(tempo_events(), 2u);
  EXPECT_EQ(follower.current_tempo(), 130.002);
}

TEST_F(TempoFollower, UserTempoHoldsForOneUpdateWhileSynced) {
  host.reported_tempo = 130.0;
  update();
  // 90 differs from the 130 the follower wrote, so it counts as the user's change and wins over
  // the host for one update.
  host.parameters[kParam_Tempo] = 90.0f;
  update();
  EXPECT_EQ(follower.current_tempo(), 90.0);
  update();
  EXPECT_EQ(follower.current_tempo(), 130.0);
  // Both events come from following the host, at the first and the last update. Taking the user's
  // value announces nothing.
  EXPECT_EQ(tempo_events(), 2u);
}

TEST_F(TempoFollower, UnusableHostTempoActsAsAFailedCallback) {
  host.parameters[kParam_Tempo] = 100.0f;
  for (std::optional<double> bad : {std::optional<double>{}, std::optional{std::nan("")}, std::optional{0.0},
                                    std::optional{-120.0}, std::optional{std::numeric_limits<double>::infinity()}}) {
    host.reported_tempo = bad;
    update();
    EXPECT_EQ(follower.current_tempo(), 100.0);
  }
  // Falling back on the parameter leaves it as it is, so there is nothing to announce.
  EXPECT_TRUE(host.announced.empty());
  host.parameters[kParam_SyncWithHost] = 0.0f;
  host.reported_tempo = 130.0;
  update();
  EXPECT_EQ(follower.current_tempo(), 100.0);
  EXPECT_FALSE(follower.sync_with_host());
}

TEST_F(TempoFollower, TempoParameterIsReadWithinItsRange) {
  host.parameters[kParam_SyncWithHost] = 0.0f;
  // Values are held within 20 to 400, so 1000 becomes 400 and both 5 and -3 become 20.
  for (auto [value, tempo] : {std::pair{1000.0f, 400.0},
                              {5.0f, 20.0},
                              {-3.0f, 20.0},
                              {87.5f, 87.5}}) {
    host.parameters[kParam_Tempo] = value;
    update();
    EXPECT_EQ(follower.current_tempo(), tempo) << value;
  }
}

// A host tempo outside the Tempo parameter's 20..400 is followed (within
// 1..1000 BPM) and holds at every later update: one event, one beat step.
TEST_F(TempoFollower, HostTempoHoldsAcrossUpdatesInsideAndOutsideTheParameterRange) {
  // 500 is the telling case: the follower writes it to the parameter, and if the next update read
  // it back as a user's tempo it would be cut to 400. A new host and follower for each pair keep
  // the events apart.
  for (auto [reported, tempo] : {std::pair{10.0, 10.0}, {130.0, 130.0}, {500.0, 500.0}, {1e6, 1000.0}, {0.25, 1.0}}) {
    Fake_Host fresh;
    fresh.parameters[kParam_SyncWithHost] = 1.0f;
    fresh.reported_tempo = reported;
    KV_Tempo_Follower f;
    for (int update = 0; update < 6; ++update) {
      f.update(fresh.snapshot(), fresh);
      ASSERT_EQ(f.current_tempo(), tempo) << reported << " at update " << update;
    }
    EXPECT_EQ(fresh.parameters[kParam_Tempo].load(), float(tempo)) << reported;
    EXPECT_EQ(fresh.announced, std::vector<unsigned>{kParam_Tempo}) << reported;
  }
}

}  // namespace
