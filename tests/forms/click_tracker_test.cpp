// Which presses and releases make clicks: tables of what the user did, with the clicks expected.
#include "forms/click_tracker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace twilk {
namespace {

constexpr auto kPrimary = PointerButton::Primary;
constexpr auto kOther = PointerButton::Other;

struct Step {
  bool press;
  PointerButton button;
  std::uint32_t time;
  int x;
  int y;
  bool inside = true;  // for releases: within the client area
  DoubleClickJudgement judged = DoubleClickJudgement::ByTimeAndDistance;
};

Step Press(std::uint32_t time, int x = 100, int y = 100, PointerButton button = kPrimary) {
  return {true, button, time, x, y};
}
Step Release(PointerButton button = kPrimary, bool inside = true) { return {false, button, 0, 0, 0, inside}; }
// A press the platform itself judged.
Step Judged(std::uint32_t time, DoubleClickJudgement judged) { return {true, kPrimary, time, 100, 100, true, judged}; }

// A press and release of the primary button at one time and place.
std::vector<Step> Tap(std::uint32_t time, int x = 100, int y = 100) { return {Press(time, x, y), Release()}; }

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

struct Case {
  std::string name;
  std::vector<Step> steps;
  // One entry per release, in order: does it complete a click?
  std::vector<bool> clicks;
  DoubleClickLimits limits = {};  // as the desktop publishes them; else 500 ms and 2 pixels
  // GoogleTest prints a case by its name rather than its bytes.
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

std::vector<bool> Replay(const std::vector<Step>& steps, DoubleClickLimits limits) {
  ClickTracker tracker(limits);
  std::vector<bool> clicks;
  for (const Step& step : steps) {
    if (step.press) {
      tracker.Press(step.button, step.time, step.x, step.y, step.judged);
    } else {
      clicks.push_back(tracker.Release(step.button, step.inside));
    }
  }
  return clicks;
}

class ClickTrackerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ClickTrackerTest, ReleasesThatClick) { EXPECT_EQ(Replay(GetParam().steps, GetParam().limits), GetParam().clicks); }

INSTANTIATE_TEST_SUITE_P(
    Sequences, ClickTrackerTest,
    ::testing::Values(
        Case{"OneTapClicks", Tap(1000), {true}},
        Case{"SecondPressOfADoubleClickDoesNotClick", Join({Tap(1000), Tap(1200)}), {true, false}},
        Case{"ThirdPressStartsAfresh", Join({Tap(1000), Tap(1100), Tap(1200)}), {true, false, true}},
        Case{"FourTapsAreTwoDoubleClicks", Join({Tap(1000), Tap(1100), Tap(1200), Tap(1300)}),
             {true, false, true, false}},
        Case{"JustInsideTheInterval", Join({Tap(1000), Tap(1499)}), {true, false}},
        Case{"IntervalReachedIsTwoClicks", Join({Tap(1000), Tap(1500)}), {true, true}},
        Case{"SlowTapsAreSeparateClicks", Join({Tap(1000), Tap(2600), Tap(4200)}), {true, true, true}},
        Case{"WithinTheSlopIsADoubleClick", Join({Tap(1000, 100, 100), Tap(1100, 102, 98)}), {true, false}},
        Case{"BeyondTheSlopAcrossIsTwoClicks", Join({Tap(1000, 100, 100), Tap(1100, 103, 100)}), {true, true}},
        Case{"BeyondTheSlopDownIsTwoClicks", Join({Tap(1000, 100, 100), Tap(1100, 100, 97)}), {true, true}},
        Case{"AnotherButtonBetweenBreaksThePair",
             Join({Tap(1000), {Press(1050, 100, 100, kOther), Release(kOther)}, Tap(1100)}), {true, false, true}},
        Case{"OtherButtonsNeverClick", {Press(1000, 100, 100, kOther), Release(kOther)}, {false}},
        Case{"ReleaseOutsideTheClientAreaDoesNotClick", {Press(1000), Release(kPrimary, false)}, {false}},
        // The press still counts as the first of a pair.
        Case{"PressReleasedOutsideStillPairs", Join({{Press(1000), Release(kPrimary, false)}, Tap(1100)}),
             {false, false}},
        Case{"ReleaseWithoutPressDoesNotClick", {Release()}, {false}},
        Case{"ClockWrapsBetweenThePresses", Join({Tap(0xFFFFFF00u), Tap(0x50u)}), {true, false}},
        Case{"ClockGoingBackIsNotADoubleClick", Join({Tap(5000), Tap(4900)}), {true, true}},
        // Limits the desktop published.
        Case{"ALongerTimePairsSlowerPresses", Join({Tap(1000), Tap(2199)}), {true, false}, {1200, 2}},
        Case{"ALongerTimeIsStillStrict", Join({Tap(1000), Tap(2200)}), {true, true}, {1200, 2}},
        Case{"AShorterTime", Join({Tap(1000), Tap(1300)}), {true, true}, {250, 2}},
        Case{"AWiderDistance", Join({Tap(1000, 100, 100), Tap(1100, 108, 92)}), {true, false}, {500, 8}},
        Case{"AWiderDistanceReached", Join({Tap(1000, 100, 100), Tap(1100, 100, 109)}), {true, true}, {500, 8}},
        Case{"NoDistanceNeedsTheSamePixel", Join({Tap(1000, 100, 100), Tap(1100, 101, 100), Tap(1200, 101, 100)}),
             {true, true, false}, {500, 0}},
        // The platform's own judgement, whatever the time and distance.
        Case{"ThePlatformsSecondPressDoesNotClick",
             Join({Tap(1000), {Judged(9000, DoubleClickJudgement::Second), Release()}}), {true, false}},
        Case{"ThePlatformsFirstPressClicks", Join({Tap(1000), {Judged(1010, DoubleClickJudgement::First), Release()}}),
             {true, true}},
        Case{"APlatformsSecondPressWithNoFirstStillDoesNotClick",
             {Judged(1000, DoubleClickJudgement::Second), Release()}, {false}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
