// Rectangles, colours, circles and the raster surface, checked pixel by pixel on tiny buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "support/fakes.h"
#include "surface/circle.h"
#include "surface/raster_surface.h"

namespace twilk {
namespace {

using testing::FixedCellFace;

TEST(ColourTest, PacksBlueGreenRedAndConvertsToThePixelFormatAndBack) {
  struct Case {
    Colour colour;
    std::uint8_t red, green, blue;
    std::uint32_t pixel;
  };
  const Case cases[] = {
      {kYellow, 255, 255, 0, 0x00FFFF00},
      {kDarkBlue, 3, 0, 67, 0x00030043},
      {Colour::FromRgb(1, 2, 3), 1, 2, 3, 0x00010203},
      {kWhite, 255, 255, 255, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.colour.Red(), c.red);
    EXPECT_EQ(c.colour.Green(), c.green);
    EXPECT_EQ(c.colour.Blue(), c.blue);
    EXPECT_EQ(c.colour.ToPixel(), c.pixel);
    EXPECT_EQ(Colour::FromPixel(c.pixel), c.colour);
  }
  EXPECT_EQ(Colour::FromRgb(3, 0, 67).Packed(), 0x00430003);
  EXPECT_TRUE(kOutsideColour.IsOutside());
  EXPECT_FALSE(kBlack.IsOutside());
}

TEST(RectTest, IsHalfOpenAtEveryEdge) {
  const Rect r{2, 3, 4, 5};
  EXPECT_EQ(r.Right(), 6);
  EXPECT_EQ(r.Bottom(), 8);
  EXPECT_TRUE(r.Contains(2, 3));
  EXPECT_TRUE(r.Contains(5, 7));
  EXPECT_FALSE(r.Contains(6, 7));
  EXPECT_FALSE(r.Contains(5, 8));
  EXPECT_FALSE(r.Contains(1, 3));
  // An empty intersection must compare equal to the default Rect, not merely have zero width: r
  // ends at column 6, exactly where the other rectangle begins.
  EXPECT_EQ(r.Intersect({6, 3, 2, 2}), Rect{});  // touching edges share nothing
  // The second rectangle starts on r's last column and last row, so only the single pixel 5,7 is
  // shared.
  EXPECT_EQ(r.Intersect({5, 7, 10, 10}), (Rect{5, 7, 1, 1}));
  // Uniting with an empty rectangle returns r itself, not a box stretched to take in the empty
  // rectangle's origin at 0,0.
  EXPECT_EQ(r.Union({}), r);
  EXPECT_EQ(r.Union({0, 0, 1, 1}), (Rect{0, 0, 6, 8}));
}

// The last two sizes would pass if width times height were multiplied in 32 bits; each size must
// fail with kOutOfMemory rather than allocate a wrapped pixel count.
TEST(PixelBufferTest, RefusesSizesThatCannotBeAllocated) {
  // The last two multiply to 0 and to 65536 in 32 bits.
  for (const auto& [width, height] : {std::pair{1'000'000'000, 1'000'000'000}, std::pair{1 << 20, 1 << 20},
                                      std::pair{1 << 16, (1 << 16) + 1}}) {
    SCOPED_TRACE(::testing::Message() << width << " x " << height);
    const auto huge = PixelBuffer::Create(width, height);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.error().number, error::kOutOfMemory);
  }
  // A negative side fails too, though the error number is not checked; a 0 x 0 buffer is allowed
  // and has empty bounds.
  EXPECT_FALSE(PixelBuffer::Create(-1, 4).ok());
  const auto empty = PixelBuffer::Create(0, 0);
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().Bounds().IsEmpty());
}

TEST(PixelBufferTest, FillAndBlitClipToTheBufferAndTheClip) {
  auto made = PixelBuffer::Create(6, 5, kWhite);
  ASSERT_TRUE(made.ok());
  PixelBuffer buffer = std::move(made.value());
  auto source = PixelBuffer::Create(4, 4, kDarkBlue);
  ASSERT_TRUE(source.ok());
  buffer.Fill({-3, -3, 5, 5}, kYellow);                // top-left 2 x 2
  // The 4 x 4 source placed at 3,2 would reach column 6 and row 5; the buffer stops it at column 5
  // and row 4, and the clip rectangle's right edge at 5 cuts column 5 away as well.
  buffer.Blit(source.value(), 3, 2, {0, 0, 5, 100});   // columns 3..4, rows 2..4
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const Colour expected = (x < 2 && y < 2) ? kYellow : (x >= 3 && x < 5 && y >= 2) ? kDarkBlue : kWhite;
      EXPECT_EQ(buffer.ColourAt(x, y), expected) << x << "," << y;
    }
  }
}

// --- circles ---------------------------------------------------------------------------------

std::multiset<std::pair<int, int>> Offsets(int radius) {
  // A multiset keeps repeated offsets, so a pixel the generator yields twice can be counted.
  std::multiset<std::pair<int, int>> offsets;
  ForEachCircleOffset(radius, [&](int dx, int dy) { offsets.insert({dx, dy}); });
  return offsets;
}

TEST(CircleTest, OutlineIsSymmetricEightConnectedNearTheRadiusAndPlotsEachPixelOnce) {
  for (int radius : {1, 2, 3, 5, 8, 13, 50, 331, 662}) {
    SCOPED_TRACE(radius);
    const auto offsets = Offsets(radius);
    const std::set<std::pair<int, int>> unique(offsets.begin(), offsets.end());
    // A repeated offset collapses in the set, which would leave it smaller than the multiset.
    EXPECT_EQ(unique.size(), offsets.size()) << "a pixel was plotted twice";
    for (const auto& [dx, dy] : unique) {
      // Every outline pixel's distance from the centre must be within 0.75 of the radius.
      EXPECT_LT(std::abs(std::hypot(dx, dy) - radius), 0.75) << dx << "," << dy;
      // Mirroring in the y axis, the x axis and the diagonal together reach all eight octants, so
      // the check demands full eightfold symmetry.
      for (const auto& mirrored : {std::pair{-dx, dy}, std::pair{dx, -dy}, std::pair{dy, dx}}) {
        EXPECT_TRUE(unique.count(mirrored)) << dx << "," << dy;
      }
      // Each outline pixel has exactly two neighbours on the outline among its eight: a closed, thin ring.
      int neighbours = 0;
      for (int ny = -1; ny <= 1; ++ny) {
        for (int nx = -1; nx <= 1; ++nx) {
          if ((nx != 0 || ny != 0) && unique.count({dx + nx, dy + ny})) ++neighbours;
        }
      }
      // Only a lower bound is checked, and only from radius 2 upward; radius 1 is exempt.
      if (radius >= 2) {
        EXPECT_GE(neighbours, 2) << dx << "," << dy;
      }
    }
    // Every row the circle spans is touched.
    for (int y = -radius; y <= radius; ++y) {
      bool touched = false;
      for (const auto& [dx, dy] : unique) touched |= dy == y;
      EXPECT_TRUE(touched) << "row " << y;
    }
  }
}

TEST(CircleTest, RadiusZeroIsTheCentreAlone) {
  // With radius 0 the generator must yield the single offset 0,0, exactly once.
  EXPECT_EQ(Offsets(0), (std::multiset<std::pair<int, int>>{{0, 0}}));
}

// Draws a circle on a blank buffer and checks every pixel: on the outline it is the colour, elsewhere
// untouched; and every changed pixel lies inside a damage rectangle.
void ExpectCircleExactly(int width, int height, std::int64_t cx, std::int64_t cy, int radius) {
  auto made = PixelBuffer::Create(width, height, kWhite);
  ASSERT_TRUE(made.ok());
  PixelBuffer buffer = std::move(made.value());
  std::vector<Rect> damage;
  DrawCircleOutline(buffer, cx, cy, radius, kDarkBlue, damage);
  std::set<std::pair<std::int64_t, std::int64_t>> outline;
  // The expected outline is built in 64-bit coordinates, so centres as far away as 2^40 add their
  // offsets without overflowing int.
  ForEachCircleOffset(radius, [&](int dx, int dy) { outline.insert({cx + dx, cy + dy}); });
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool on = outline.count({x, y}) > 0;
      ASSERT_EQ(buffer.ColourAt(x, y), on ? kDarkBlue : kWhite) << x << "," << y;
      if (on) {
        bool covered = false;
        for (const Rect& r : damage) covered |= r.Contains(x, y);
        ASSERT_TRUE(covered) << x << "," << y;
      }
    }
  }
  // Besides covering every inked pixel, each damage rectangle must lie wholly inside the buffer
  // and be non-empty, so parts of a ring clipped away produce no damage.
  for (const Rect& r : damage) {
    EXPECT_EQ(r.Intersect(buffer.Bounds()), r) << "damage outside the buffer";
    EXPECT_FALSE(r.IsEmpty());
  }
}

TEST(CircleTest, ClipsAtEveryEdgeAndLeavesTheRestUntouched) {
  struct Case {
    std::int64_t cx, cy;
    int radius;
  };
  // The cases put centres on corners, just past each edge and far outside. Radius 30 around 8,6
  // misses the 16 x 12 buffer entirely, because its farthest corner, 0,0, is only 10 away. The
  // last case pairs a centre at -2^40 with a radius of 2^20, leaving the ring far from the buffer.
  const Case cases[] = {
      {8, 6, 4},     {8, 6, 0},      {0, 0, 5},     {15, 11, 5},   {0, 11, 3},   {15, 0, 3},
      {-3, 6, 4},    {18, 6, 4},     {8, -4, 5},    {8, 15, 5},    {8, 6, 30},   {8, 6, 9},
      {-100, 6, 4},  {8, 200, 4},    {-40, -40, 3}, {1LL << 40, 6, 4}, {-(1LL << 40), 6, (1 << 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "centre " << c.cx << "," << c.cy << " radius " << c.radius);
    ExpectCircleExactly(16, 12, c.cx, c.cy, c.radius);
  }
}

TEST(CircleTest, LargeRingIsPresentedAsAFewSmallRectangles) {
  auto made = PixelBuffer::Create(1016, 741, kWhite);
  ASSERT_TRUE(made.ok());
  std::vector<Rect> damage;
  DrawCircleOutline(made.value(), 508, 370, 330, kDarkBlue, damage);
  long area = 0;
  for (const Rect& r : damage) area += static_cast<long>(r.width) * r.height;
  EXPECT_LE(damage.size(), 64u);
  // The ring's bounding box is 661 x 661, or 436,921 pixels, which is more than the limit of
  // 188,214 (a quarter of 1016 x 741). One big rectangle therefore fails, and the damage must
  // follow the ring.
  EXPECT_LT(area, 1016L * 741 / 4);
}

// --- the raster surface ----------------------------------------------------------------------

PixelBuffer Picture(int width, int height) {
  auto made = PixelBuffer::Create(width, height, kWhite);
  EXPECT_TRUE(made.ok());
  PixelBuffer picture = std::move(made.value());
  for (int y = 0; y < height; ++y) {
    // Red carries x and green carries y, so every pixel of a picture under 256 on each side has
    // its own colour and a shifted copy would be caught.
    for (int x = 0; x < width; ++x) picture.At(x, y) = Colour::FromRgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200).ToPixel();
  }
  return picture;
}

Colour Shown(const PixelBuffer& picture, int x, int y) {
  // Beyond the picture the surface is expected to show yellow, the first colour the fixture hands
  // the surface.
  return picture.Bounds().Contains(x, y) ? picture.ColourAt(x, y) : kYellow;
}

class RecordingSink final : public DamageSink {
 public:
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override {
    EXPECT_EQ(&pixels, buffer);
    presented.insert(presented.end(), rects.begin(), rects.end());
    ++calls;
    // The rectangles are recorded before the failure is returned, so presented also holds what a
    // failing call handed over.
    if (fail) return RunError{57, "Device I/O error"};
    return {};
  }
  const PixelBuffer* buffer = nullptr;  // the surface's own: what it hands over is what it drew
  std::vector<Rect> presented;
  int calls = 0;
  bool fail = false;
};

class RasterSurfaceTest : public ::testing::Test {
 protected:
  // The sink is attached only after the resize to 14 x 9, so calls and presented hold just what
  // each test itself does.
  RasterSurfaceTest() : picture_(Picture(10, 6)), surface_(picture_, face_, {kYellow, kDarkBlue}) {
    EXPECT_TRUE(surface_.Resize(14, 9).ok());
    surface_.SetDamageSink(&sink_);
    // The address is taken after the resize, from the buffer the surface holds then.
    sink_.buffer = &surface_.pixels();
  }

  void ExpectShowsPictureExcept(const std::set<std::pair<int, int>>& changed) {
    const PixelBuffer& pixels = surface_.pixels();
    for (int y = 0; y < pixels.height(); ++y) {
      for (int x = 0; x < pixels.width(); ++x) {
        if (changed.count({x, y})) continue;
        ASSERT_EQ(pixels.ColourAt(x, y), Shown(picture_, x, y)) << x << "," << y;
      }
    }
  }

  PixelBuffer picture_;
  FixedCellFace face_;
  RasterSurface surface_;
  RecordingSink sink_;
};

TEST_F(RasterSurfaceTest, ShowsThePictureUnscaledOverTheBackgroundAndReadsItBack) {
  ExpectShowsPictureExcept({});
  struct Case {
    float x, y;
    Colour expected;
  };
  const Case cases[] = {
      {0, 0, Shown(picture_, 0, 0)},  {9.99f, 5.5f, Shown(picture_, 9, 5)}, {10, 5, kYellow},
      {13.9f, 8.9f, kYellow},         {14, 0, kOutsideColour},              {0, 9, kOutsideColour},
      {-0.01f, 0, kOutsideColour},    {0, -0.5f, kOutsideColour},           {NAN, 1, kOutsideColour},
      {1, INFINITY, kOutsideColour},  {3e30f, 1, kOutsideColour},
  };
  for (const Case& c : cases) {
    const auto sampled = surface_.ColourAt(c.x, c.y);
    ASSERT_TRUE(sampled.ok());
    EXPECT_EQ(sampled.value(), c.expected) << c.x << "," << c.y;
  }
  EXPECT_EQ(surface_.SurfaceWidth().value(), 14.0f);
  EXPECT_EQ(surface_.SurfaceHeight().value(), 9.0f);
}

TEST_F(RasterSurfaceTest, ASurfaceWithNoHeightHasNoInside) {
  // With height 0 the surface has no pixel at all: 0,0 is outside, and drawing hands nothing to
  // the sink.
  ASSERT_TRUE(surface_.Resize(14, 0).ok());
  EXPECT_EQ(surface_.ColourAt(0, 0).value(), kOutsideColour);
  EXPECT_TRUE(surface_.DrawCircle(7, 0, 2, kOutsideColour).ok());
  EXPECT_EQ(sink_.calls, 0);
}

TEST_F(RasterSurfaceTest, CircleIsDrawnAtTheFlooredCentreReadBackAndPresented) {
  ASSERT_TRUE(surface_.DrawCircle(6.7f, 4.2f, 3, kDarkBlue).ok());
  // The pixels use the floored centre 6,4, but the print position keeps the exact floats 6.7,4.2.
  EXPECT_EQ(surface_.CurrentPrintPosition(), (PrintPosition{6.7f, 4.2f}));
  std::set<std::pair<int, int>> outline;
  ForEachCircleOffset(3, [&](int dx, int dy) { outline.insert({6 + dx, 4 + dy}); });
  for (const auto& [x, y] : outline) {
    // Adding 0.5 reads from the middle of the pixel; flooring it gives back x.
    EXPECT_EQ(surface_.ColourAt(static_cast<float>(x) + 0.5f, static_cast<float>(y)).value(), kDarkBlue);
    bool presented = false;
    for (const Rect& r : sink_.presented) presented |= r.Contains(x, y);
    EXPECT_TRUE(presented) << x << "," << y;
  }
  ExpectShowsPictureExcept(outline);
}

TEST_F(RasterSurfaceTest, OutsideColourDrawsNothingButMovesThePrintPosition) {
  // Drawing in kOutsideColour paints nothing and presents nothing, yet it still moves the print
  // position, as the next line checks.
  ASSERT_TRUE(surface_.DrawCircle(5, 5, 2, kOutsideColour).ok());
  EXPECT_EQ(surface_.CurrentPrintPosition(), (PrintPosition{5, 5}));
  ExpectShowsPictureExcept({});
  EXPECT_EQ(sink_.calls, 0);
}

TEST_F(RasterSurfaceTest, RejectsANonFiniteOrNegativeCircle) {
  // A NaN or infinite centre and a negative radius each fail with kInvalidArgument and leave every
  // pixel as it was.
  for (const auto& [cx, cy, radius] : {std::tuple{NAN, 1.0f, 2.0f}, {1.0f, INFINITY, 2.0f}, {1.0f, 1.0f, -2.0f}}) {
    const Status drawn = surface_.DrawCircle(cx, cy, radius, kDarkBlue);
    ASSERT_FALSE(drawn.ok());
    EXPECT_EQ(drawn.error().number, error::kInvalidArgument);
  }
  ExpectShowsPictureExcept({});
}

TEST_F(RasterSurfaceTest, PrintTextInksFromThePrintPositionAndMovesItByTheEnding) {
  // An invisible circle of radius 0 serves only to set the print position to 2.5,1.
  ASSERT_TRUE(surface_.DrawCircle(2.5f, 1.0f, 0, kOutsideColour).ok());
  ASSERT_TRUE(surface_.PrintText("A", Continues).ok());
  // Continues moves x on by one cell per character; EndsLine sends x back to 0 and moves y down
  // one line height.
  EXPECT_EQ(surface_.CurrentPrintPosition(), (PrintPosition{2.5f + FixedCellFace::kCellWidth, 1.0f}));
  ASSERT_TRUE(surface_.PrintText(" B", EndsLine).ok());
  EXPECT_EQ(surface_.CurrentPrintPosition(), (PrintPosition{0, 1.0f + FixedCellFace::kLineHeight}));
  // "A" inks cell x 2..5, "B" (after a space) cell x 10..13; each cell's ink is its 2 x 4 middle.
  std::set<std::pair<int, int>> inked;
  for (const int cell_left : {2, 10}) {
    // Rows run from 2 up to 1 + kCellHeight - 1, excluding that last row, so the top and bottom
    // rows of the cell starting at row 1 stay blank.
    for (int y = 2; y < 1 + FixedCellFace::kCellHeight - 1; ++y) {
      for (int x = cell_left + 1; x < cell_left + FixedCellFace::kCellWidth - 1; ++x) inked.insert({x, y});
    }
  }
  for (const auto& [x, y] : inked) EXPECT_EQ(surface_.pixels().ColourAt(x, y), kDarkBlue) << x << "," << y;
  ExpectShowsPictureExcept(inked);
  EXPECT_EQ(face_.renders, 2);
  ASSERT_TRUE(surface_.PrintText("A", EndsLine).ok());
  // The same text with a different ending still comes from the cached mask, so the ending does not
  // cause a new render.
  EXPECT_EQ(face_.renders, 2) << "a text already rendered is drawn from its cached mask";
}

TEST_F(RasterSurfaceTest, TextIsClippedNotWrappedAndDrawsNothingWhollyOutside) {
  ASSERT_TRUE(surface_.DrawCircle(8, 7, 0, kOutsideColour).ok());
  // The text starts at 8,7. Row 7 is each cell's blank top row, and row 8, the surface's last, is
  // the only inked row that still fits.
  ASSERT_TRUE(surface_.PrintText("WWWWWWWW", EndsLine).ok());  // runs 24 pixels past the right edge
  // Only the part inside is inked, in the rows 8 (the last) only.
  std::set<std::pair<int, int>> inked;
  for (int x = 8; x < 14; ++x) {
    // Within each 4-wide cell starting at 8, 12, ..., the first and last columns stay blank, which
    // leaves columns 9, 10 and 13 inked.
    if ((x - 8) % FixedCellFace::kCellWidth != 0 && (x - 8) % FixedCellFace::kCellWidth != 3) inked.insert({x, 8});
  }
  for (const auto& [x, y] : inked) EXPECT_EQ(surface_.pixels().ColourAt(x, y), kDarkBlue) << x;
  ExpectShowsPictureExcept(inked);
  EXPECT_EQ(surface_.CurrentPrintPosition(), (PrintPosition{0, 7.0f + FixedCellFace::kLineHeight}));
  // The next line lies below the surface: nothing is drawn, the position still moves.
  const int before = sink_.calls;
  ASSERT_TRUE(surface_.PrintText("WW", EndsLine).ok());
  // The line now starts below the surface, so nothing reaches the sink.
  EXPECT_EQ(sink_.calls, before);
  ExpectShowsPictureExcept(inked);
}

TEST_F(RasterSurfaceTest, FailuresOfTheFaceAndThePresenterReachTheCaller) {
  // The face's error number 5 must come back unchanged from both PrintText and TextWidth.
  face_.fail_with = RunError{5, "Invalid procedure call or argument"};
  Status printed = surface_.PrintText("X", EndsLine);
  ASSERT_FALSE(printed.ok());
  EXPECT_EQ(printed.error().number, 5);
  EXPECT_FALSE(surface_.TextWidth("X").ok());
  // The face's failure is cleared so that the circle reaches the sink, whose error 57 then comes
  // back from DrawCircle.
  face_.fail_with.reset();
  sink_.fail = true;
  Status drawn = surface_.DrawCircle(5, 5, 2, kDarkBlue);
  ASSERT_FALSE(drawn.ok());
  EXPECT_EQ(drawn.error().number, 57);
}

TEST_F(RasterSurfaceTest, ResizeKeepsWhatIsStillInsideAndRepaintsTheNewParts) {
  ASSERT_TRUE(surface_.DrawCircle(3, 3, 2, kDarkBlue).ok());
  ASSERT_TRUE(surface_.Resize(5, 4).ok());
  ASSERT_TRUE(surface_.Resize(20, 12).ok());
  std::set<std::pair<int, int>> kept;
  ForEachCircleOffset(2, [&](int dx, int dy) {
    // Only the part of the radius-2 ring inside the 5 x 4 intermediate size survives. The regrown
    // area shows the picture or the background again, not the ring.
    if (3 + dx < 5 && 3 + dy < 4) kept.insert({3 + dx, 3 + dy});
  });
  for (const auto& [x, y] : kept) EXPECT_EQ(surface_.pixels().ColourAt(x, y), kDarkBlue);
  ExpectShowsPictureExcept(kept);
  // Repainting the whole surface redraws the picture over the kept ring pixels.
  surface_.Repaint({0, 0, 20, 12});
  ExpectShowsPictureExcept({});
}

TEST_F(RasterSurfaceTest, ResizeToAnImpossibleSizeFailsAndKeepsTheOldBuffer) {
  // The failed resize must leave the 14 x 9 buffer and its contents untouched.
  const Status resized = surface_.Resize(1'000'000'000, 1'000'000'000);
  ASSERT_FALSE(resized.ok());
  EXPECT_EQ(resized.error().number, error::kOutOfMemory);
  EXPECT_EQ(surface_.SurfaceWidth().value(), 14.0f);
  ExpectShowsPictureExcept({});
}

}  // namespace
}  // namespace twilk
