// The schedule of exclamations: the exact texts, which rows each radius prints, and their layout.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "animation/exclamation_schedule.h"
#include "support/fakes.h"

namespace twilk {
namespace {

// An all-space or empty text gives npos here, so the leading-space check fails for it.
std::size_t LeadingSpaces(std::string_view text) { return text.find_first_not_of(' '); }

TEST(ExclamationScheduleTest, TextsAreExactSpacesIncluded) {
  struct Case {
    int divisor;
    std::size_t leading;
    std::string words;
    TextEnding ending;
  };
  // Each case splits a row into its count of leading spaces and the words after them, so spacing
  // is checked exactly; row 6 also holds 42 inner spaces.
  const Case rows[] = {
      {40, 0, "VESTRAN!", EndsLine},
      {45, 11, "JEHOVAH", Continues},
      {50, 32, "VESTRAN!", EndsLine},
      {24, 0, "Hallejulah!", EndsLine},
      {28, 0, "JEHOVAH!", EndsLine},
      {37, 26, "LORD!" + std::string(42, ' ') + "LORD GOD ABOVE!", EndsLine},
      {41, 50, "HOLY! HOLY! HOLY!", EndsLine},
  };
  ASSERT_EQ(ExclamationSchedule.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // Failures are labelled by 1-based row number.
    SCOPED_TRACE(i + 1);
    const ExclamationRow& row = ExclamationSchedule[i];
    EXPECT_EQ(row.divisor, rows[i].divisor);
    EXPECT_EQ(LeadingSpaces(row.text), rows[i].leading);
    EXPECT_EQ(row.text.substr(rows[i].leading), rows[i].words);
    EXPECT_EQ(row.ending, rows[i].ending);
  }
}

// Collects the 1-based numbers of the rows RowPrints accepts for this radius, in schedule order.
std::vector<int> RowsPrinted(int radius) {
  std::vector<int> printed;
  for (std::size_t i = 0; i < ExclamationSchedule.size(); ++i) {
    if (RowPrints(ExclamationSchedule[i], radius)) printed.push_back(static_cast<int>(i) + 1);
  }
  return printed;
}

TEST(ExclamationScheduleTest, RowsPrintedForEveryRadiusUpTo124) {
  // Any radius missing from this map must print no row at all; radius 2 prints all seven.
  const std::map<int, std::vector<int>> expected = {
      {2, {1, 2, 3, 4, 5, 6, 7}}, {24, {4}},    {26, {4}},     {28, {5}},    {30, {5}},    {38, {6}},
      {40, {1}},   {42, {1, 7}},  {46, {2}},    {48, {4}},     {50, {3, 4}}, {52, {3}},    {56, {5}},
      {58, {5}},   {72, {4}},     {74, {4, 6}}, {76, {6}},     {80, {1}},    {82, {1, 7}}, {84, {5, 7}},
      {86, {5}},   {90, {2}},     {92, {2}},    {96, {4}},     {98, {4}},    {100, {3}},   {102, {3}},
      {112, {5, 6}}, {114, {5}},  {120, {1, 4}}, {122, {1, 4}}, {124, {7}},
  };
  // Only even radii from 2 to 124 are checked.
  for (int radius = 2; radius <= 124; radius += 2) {
    const auto found = expected.find(radius);
    EXPECT_EQ(RowsPrinted(radius), found == expected.end() ? std::vector<int>{} : found->second) << "radius " << radius;
  }
}

// Row 1 ends its line, so it prints at the centre and row 2 starts at x 0 a line lower; row 2
// continues, so row 3 follows it on the same line, giving seven prints over six lines.
TEST(ExclamationScheduleTest, RadiusTwoPrintsAllRowsAsSixLinesFromTheCentre) {
  testing::RecordingSurface surface(1016, 741);
  ASSERT_TRUE(surface.DrawCircle(508.25f, 370.5f, 2, kBlack).ok());
  ASSERT_TRUE(PrintExclamations(surface, 2).ok());
  const float line = testing::FixedCellFace::kLineHeight;
  // Row 2 is 11 spaces plus JEHOVAH, 18 cells wide in the fixed-cell face.
  const float after_row_2 = static_cast<float>(ExclamationSchedule[1].text.size() * testing::FixedCellFace::kCellWidth);
  struct Printed {
    float x, y;
    int row;
  };
  const Printed expected[] = {
      {508.25f, 370.5f, 1},          {0, 370.5f + line, 2},     {after_row_2, 370.5f + line, 3},
      {0, 370.5f + 2 * line, 4},     {0, 370.5f + 3 * line, 5}, {0, 370.5f + 4 * line, 6},
      {0, 370.5f + 5 * line, 7},
  };
  // Keeps only PrintText calls, dropping the circle.
  std::vector<testing::Call> texts;
  for (const auto& call : surface.calls) {
    if (call.op == testing::Op::PrintText) texts.push_back(call);
  }
  ASSERT_EQ(texts.size(), std::size(expected));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].text, ExclamationSchedule[static_cast<std::size_t>(expected[i].row - 1)].text);
    EXPECT_FLOAT_EQ(texts[i].x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(texts[i].y, expected[i].y) << i;
  }
}

// Radius 46 prints only row 2, which continues, so the position ends right of the centre by its
// width instead of on a new line.
TEST(ExclamationScheduleTest, RadiusFortySixLeavesTheLineOpenAtTheCentre) {
  testing::RecordingSurface surface(1016, 741);
  ASSERT_TRUE(surface.DrawCircle(508, 370, 46, kBlack).ok());
  ASSERT_TRUE(PrintExclamations(surface, 46).ok());
  ASSERT_EQ(surface.calls.size(), 2u);
  EXPECT_EQ(surface.calls[1].text, ExclamationSchedule[1].text);
  EXPECT_EQ(surface.CurrentPrintPosition(),
            (PrintPosition{508.0f + ExclamationSchedule[1].text.size() * testing::FixedCellFace::kCellWidth, 370}));
}

// With the third print made to fail, its error comes back unchanged and no call follows it.
TEST(ExclamationScheduleTest, AFailedPrintStopsTheRestOfTheCycle) {
  testing::RecordingSurface surface(1016, 741);
  surface.FailOn(testing::Op::PrintText, 3, RunError{57, "Device I/O error"});
  const Status printed = PrintExclamations(surface, 2);
  ASSERT_FALSE(printed.ok());
  EXPECT_EQ(printed.error().number, 57);
  EXPECT_EQ(surface.calls.size(), 3u);
}

}  // namespace
}  // namespace twilk
