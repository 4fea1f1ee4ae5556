// How much an X11 desktop enlarges windows, from what it publishes: GDK_SCALE, the XSETTINGS, the
// resource database's text; and the icon images offered at that scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/x11/settings.h"
// Xlib's macros after the program's own headers.
#include "platform/sdl/x11/icon.h"

namespace twilk {
namespace {

using Integers = std::map<std::string, std::int32_t>;

// Xft/DPI counts 1024ths of a dot per inch.
constexpr std::int32_t XSettingsDpi(int dpi) { return dpi * 1024; }

struct ScaleCase {
  std::string name;
  std::optional<std::string> gdk_scale;
  Integers settings;
  std::string resources;
  double scale;
  // GoogleTest prints a case by its name.
  friend void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }
};

class DesktopDeviceScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DesktopDeviceScaleTest, TheFirstSourceThatSaysSomethingSensibleHolds) {
  const ScaleCase& c = GetParam();
  const std::optional<std::string_view> gdk_scale =
      c.gdk_scale ? std::optional<std::string_view>(*c.gdk_scale) : std::nullopt;
  EXPECT_DOUBLE_EQ(DesktopDeviceScale(gdk_scale, c.settings, c.resources), c.scale);
}

// What a 4K laptop's desktop publishes, give or take: everything says 2.
const Integers kDoubled = {{"Gdk/WindowScalingFactor", 2}, {"Xft/DPI", XSettingsDpi(192)}};

INSTANTIATE_TEST_SUITE_P(
    Sources, DesktopDeviceScaleTest,
    ::testing::Values(
        ScaleCase{"NothingSaid", std::nullopt, {}, "", 1.0},
        ScaleCase{"EverythingSaysTwo", "2", kDoubled, "Xft.dpi:\t192\n", 2.0},
        // GDK_SCALE is the user's word over the desktop's, either way.
        ScaleCase{"GdkScaleOverTheSettings", "3", kDoubled, "Xft.dpi:\t192\n", 3.0},
        ScaleCase{"GdkScaleOfOneKeepsWindowsAsTheyAre", "1", kDoubled, "Xft.dpi:\t192\n", 1.0},
        ScaleCase{"GdkScaleAsAFraction", "1.5", {}, "", 1.5},
        ScaleCase{"GdkScaleWithSpaces", " 2 ", {}, "", 2.0},
        // A GDK_SCALE that is no positive number says nothing: the desktop's settings hold.
        ScaleCase{"GdkScaleEmpty", "", kDoubled, "", 2.0},
        ScaleCase{"GdkScaleNotANumber", "two", kDoubled, "", 2.0},
        ScaleCase{"GdkScaleWithTrailingText", "2x", {{"Gdk/WindowScalingFactor", 3}}, "", 3.0},
        ScaleCase{"GdkScaleZero", "0", kDoubled, "", 2.0},
        ScaleCase{"GdkScaleNegative", "-2", kDoubled, "", 2.0},
        ScaleCase{"GdkScaleInfinite", "inf", kDoubled, "", 2.0},
        ScaleCase{"GdkScaleNaN", "nan", kDoubled, "", 2.0},
        // GNOME at 1x with large text: the scaling factor says 1, the dots per inch are for fonts.
        ScaleCase{"ScalingFactorOverXftDpi", std::nullopt,
                  {{"Gdk/WindowScalingFactor", 1}, {"Xft/DPI", XSettingsDpi(120)}}, "", 1.0},
        ScaleCase{"ScalingFactorAlone", std::nullopt, {{"Gdk/WindowScalingFactor", 2}}, "", 2.0},
        ScaleCase{"ScalingFactorZeroOrLessSaysNothing", std::nullopt,
                  {{"Gdk/WindowScalingFactor", 0}, {"Xft/DPI", XSettingsDpi(192)}}, "", 2.0},
        ScaleCase{"XftDpiOf192", std::nullopt, {{"Xft/DPI", XSettingsDpi(192)}}, "", 2.0},
        ScaleCase{"XftDpiOf144", std::nullopt, {{"Xft/DPI", XSettingsDpi(144)}}, "", 1.5},
        ScaleCase{"XftDpiOf120", std::nullopt, {{"Xft/DPI", XSettingsDpi(120)}}, "", 1.25},
        ScaleCase{"XftDpiInFractionsOfADot", std::nullopt, {{"Xft/DPI", 98304 + 512}}, "", 96.5 / 96},
        ScaleCase{"XSettingsOverTheResourceDatabase", std::nullopt, {{"Xft/DPI", XSettingsDpi(96)}},
                  "Xft.dpi:\t192\n", 1.0},
        // GNOME publishes -1 for "not set".
        ScaleCase{"XftDpiMinusOneSaysNothing", std::nullopt, {{"Xft/DPI", -1}}, "Xft.dpi:\t192\n", 2.0},
        ScaleCase{"ResourceDatabaseAlone", std::nullopt, {}, "Xft.dpi:\t192\n", 2.0},
        ScaleCase{"ResourceDatabaseUnusable", std::nullopt, {}, "Xft.dpi:\thigh\n", 1.0}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

struct ResourceCase {
  std::string name;
  std::string resources;
  std::optional<double> dpi;
  friend void PrintTo(const ResourceCase& c, std::ostream* out) { *out << c.name; }
};

class ResourceDpiTest : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ResourceDpiTest, XftDpiAsXftWouldFindIt) { EXPECT_EQ(ResourceDpi(GetParam().resources), GetParam().dpi); }

INSTANTIATE_TEST_SUITE_P(
    Databases, ResourceDpiTest,
    ::testing::Values(
        ResourceCase{"AsXrdbWritesIt", "Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192},
        ResourceCase{"Empty", "", std::nullopt},
        ResourceCase{"NoDpi", "Xft.antialias:\t1\nXft.hinting:\t1\n", std::nullopt},
        ResourceCase{"NoFinalNewline", "Xft.dpi: 120", 120},
        ResourceCase{"CarriageReturns", "Xft.hinting: 1\r\nXft.dpi: 144\r\n", 144},
        ResourceCase{"SpacesAround", "  Xft.dpi  :  96.5  \n", 96.5},
        ResourceCase{"LooseForXft", "Xft*dpi:\t144\n", 144},
        ResourceCase{"LooseForEveryone", "*dpi:\t144\n", 144},
        ResourceCase{"AnyProgram", "?.dpi:\t144\n", 144},
        ResourceCase{"ContinuedLine", "Xft.dpi:\t1\\\n92\n", 192},
        ResourceCase{"TightOverLooseAfterIt", "Xft.dpi:\t192\n*dpi:\t96\n", 192},
        ResourceCase{"TightOverLooseBeforeIt", "*dpi:\t96\nXft.dpi:\t192\n", 192},
        ResourceCase{"TheLaterOfTwo", "Xft.dpi:\t96\nXft.dpi:\t192\n", 192},
        // The entry Xft finds is the tight one; a loose one behind it does not stand in.
        ResourceCase{"TightButUnusable", "Xft.dpi:\tlots\n*dpi:\t144\n", std::nullopt},
        ResourceCase{"OtherProgramsDpi", "XTerm*dpi:\t200\nMyXft.dpi:\t300\nXft.dpiScale:\t2\n", std::nullopt},
        ResourceCase{"Commented", "! Xft.dpi:\t192\n", std::nullopt},
        ResourceCase{"NoColon", "Xft.dpi 192\n", std::nullopt},
        ResourceCase{"Zero", "Xft.dpi:\t0\n", std::nullopt},
        ResourceCase{"Negative", "Xft.dpi:\t-96\n", std::nullopt},
        ResourceCase{"EmptyValue", "Xft.dpi:\n", std::nullopt}),
    [](const ::testing::TestParamInfo<ResourceCase>& info) { return info.param.name; });

// A w x h image whose every pixel differs: 0xFF000000 plus its index.
IconImage Numbered(int width, int height, std::uint32_t first = 0) {
  IconImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.pixels.push_back(0xFF000000u | (first + static_cast<std::uint32_t>(i)));
  return image;
}

bool SameImage(const IconImage& a, const IconImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST(IconImagesAtScaleTest, AtScaleOneTheIconsOwn) {
  const std::vector<IconImage> icon = {Numbered(4, 4), Numbered(2, 2, 100)};
  const std::vector<IconImage> offered = IconImagesAtScale(icon, 1);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_TRUE(SameImage(offered[0], icon[0]));
  EXPECT_TRUE(SameImage(offered[1], icon[1]));
}

TEST(IconImagesAtScaleTest, EachEnlargedAsBlocksWhereTheIconHasNoImageOfThatSize) {
  // The 2 x 2 image doubled is 4 x 4, which the icon has drawn already: that one is kept, and
  // only the 4 x 4 image's enlargement is added.
  const std::vector<IconImage> icon = {Numbered(4, 4), Numbered(2, 2, 100)};
  const std::vector<IconImage> offered = IconImagesAtScale(icon, 2);
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_TRUE(SameImage(offered[0], icon[0]));
  EXPECT_TRUE(SameImage(offered[1], icon[1]));
  const IconImage& enlarged = offered[2];
  ASSERT_EQ(enlarged.width, 8);
  ASSERT_EQ(enlarged.height, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(enlarged.pixels[y * 8 + x], icon[0].pixels[(y / 2) * 4 + x / 2]) << x << "," << y;
    }
  }
}

TEST(IconImagesAtScaleTest, ATripledImageOfItsOwnSize) {
  const std::vector<IconImage> offered = IconImagesAtScale(std::vector<IconImage>{Numbered(3, 2)}, 3);
  ASSERT_EQ(offered.size(), 2u);
  const IconImage& enlarged = offered[1];
  ASSERT_EQ(enlarged.width, 9);
  ASSERT_EQ(enlarged.height, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) EXPECT_EQ(enlarged.pixels[y * 9 + x], 0xFF000000u | ((y / 3) * 3 + x / 3)) << x << "," << y;
  }
}

}  // namespace
}  // namespace twilk
