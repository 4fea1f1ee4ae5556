// The XSETTINGS property: blobs written as settings daemons write them, in both byte orders, and
// blobs cut short or spoilt.
#include "platform/x11/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace twilk {
namespace {

using Integers = std::map<std::string, std::int32_t>;

// Builds a property the way the layout describes it.
class Blob {
 public:
  // The first byte is 1 for most significant byte first and 0 for least, followed by three zero
  // bytes, the serial and the count of settings, so the first setting starts at offset 12.
  explicit Blob(bool big_endian, std::uint32_t count) : big_endian_(big_endian) {
    Card8(big_endian ? 1 : 0).Card8(0).Card8(0).Card8(0);
    Card32(7);  // the serial
    Card32(count);
  }

  Blob& Integer(const std::string& name, std::int32_t value) {
    Header(0, name);
    return Card32(static_cast<std::uint32_t>(value));
  }
  Blob& String(const std::string& name, const std::string& value) {
    Header(1, name);
    Card32(static_cast<std::uint32_t>(value.size()));
    return Padded(value);
  }
  // Four 16-bit values, eight bytes with no padding; a colour adds nothing to the integers the
  // parser returns.
  Blob& Colour(const std::string& name) {
    Header(2, name);
    return Card16(0xFFFF).Card16(0).Card16(0x8000).Card16(0xFFFF);
  }

  Blob& Card8(std::uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  Blob& Card16(std::uint16_t value) { return Bytes(value, 2); }
  Blob& Card32(std::uint32_t value) { return Bytes(value, 4); }

  std::vector<std::uint8_t> bytes;

 private:
  // The type byte, a zero byte and a 16-bit name length make four bytes, so the name that follows
  // starts on a four-byte boundary.
  Blob& Header(std::uint8_t type, const std::string& name) {
    Card8(type).Card8(0).Card16(static_cast<std::uint16_t>(name.size()));
    Padded(name);
    return Card32(3);  // the serial of its last change
  }
  // Pads the whole blob, not the text alone; this matches the text's padding only while every
  // earlier write kept the size a multiple of four, which the raw Card8 chains in the cases below
  // can break on purpose. "Adwaita", at seven bytes, gets one zero.
  Blob& Padded(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  // Writes the low `count` bytes of `value`: Card32(7) gives 07 00 00 00 little-endian and 00 00
  // 00 07 big-endian.
  Blob& Bytes(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      const int shift = 8 * (big_endian_ ? count - 1 - i : i);
      bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return *this;
  }

  bool big_endian_;
};

// What GNOME's and Xfce's daemons publish, give or take: integers among strings and a colour,
// names of every length modulo four.
Blob Desktop(bool big_endian) {
  // The count of 6 matches the six settings chained below, so the parse cases can raise or spoil
  // it.
  Blob blob(big_endian, 6);
  // The empty font name has length 0 and no padding, and -1 is written as 0xFFFFFFFF, so it has to
  // be read back as signed.
  blob.String("Net/ThemeName", "Adwaita")
      .Integer("Net/DoubleClickTime", 400)
      .Colour("Gtk/ColorScheme")
      .Integer("Net/DoubleClickDistance", 5)
      .String("Gtk/FontName", "")
      .Integer("Gdk/WindowScalingFactor", -1);
  return blob;
}
// Only the integer settings of Desktop(), because the parser leaves out strings and colours.
const Integers kDesktopIntegers = {
    {"Net/DoubleClickTime", 400}, {"Net/DoubleClickDistance", 5}, {"Gdk/WindowScalingFactor", -1}};

struct ParseCase {
  std::string name;
  std::vector<std::uint8_t> property;
  Integers integers;
  // GoogleTest prints a case by its name rather than its bytes.
  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }
};

class XSettingsParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XSettingsParseTest, GivesTheIntegerSettings) {
  // The maps are compared whole, so a setting missing, extra or with the wrong value fails the
  // case.
  EXPECT_EQ(ParseXSettingsIntegers(GetParam().property), GetParam().integers);
}

std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  // at() throws on an offset past the end, so a wrong offset fails the case loudly.
  bytes.at(at) = value;
  return bytes;
}
std::vector<std::uint8_t> Appended(std::vector<std::uint8_t> bytes, std::size_t count) {
  bytes.resize(bytes.size() + count, 0xAB);
  return bytes;
}

// Offsets into Desktop(): the first setting starts at 12; its type byte; the setting count's
// lowest byte in the little-endian blob.
constexpr std::size_t kFirstType = 12;
// The count takes bytes 8 to 11. In the little-endian blob byte 8 is its lowest, so writing 7
// there claims seven settings where six are written.
constexpr std::size_t kCountLowByte = 8;

// Every spoilt property must give an empty map, even when well-formed settings come before the
// fault: with seven counted, the six written still give nothing. The string case declares a value
// 0xFFFFFFFF bytes long after a one-letter name, and the name case declares a 0xFFFF-byte name
// with no bytes after it.
INSTANTIATE_TEST_SUITE_P(
    Properties, XSettingsParseTest,
    ::testing::Values(ParseCase{"LeastSignificantByteFirst", Desktop(false).bytes, kDesktopIntegers},
                      ParseCase{"MostSignificantByteFirst", Desktop(true).bytes, kDesktopIntegers},
                      ParseCase{"NoSettings", Blob(false, 0).bytes, {}},
                      ParseCase{"TheLastOfTwoOfOneNameHolds",
                                Blob(true, 2).Integer("Net/DoubleClickTime", 1).Integer("Net/DoubleClickTime", 2).bytes,
                                {{"Net/DoubleClickTime", 2}}},
                      // Bytes beyond the settings counted are no concern of the reader.
                      ParseCase{"TrailingBytes", Appended(Desktop(false).bytes, 5), kDesktopIntegers},
                      ParseCase{"Empty", {}, {}},
                      ParseCase{"UnknownByteOrder", With(Desktop(false).bytes, 0, 2), {}},
                      ParseCase{"UnknownSettingType", With(Desktop(false).bytes, kFirstType, 3), {}},
                      ParseCase{"MoreSettingsCountedThanWritten", With(Desktop(false).bytes, kCountLowByte, 7), {}},
                      ParseCase{"AStringLongerThanTheProperty",
                                Blob(false, 1).Card8(1).Card8(0).Card16(1).Card8('x').Card8(0).Card8(0).Card8(0)
                                    .Card32(0).Card32(0xFFFFFFFF).bytes,
                                {}},
                      ParseCase{"ANameLongerThanTheProperty", Blob(true, 1).Card8(0).Card8(0).Card16(0xFFFF).bytes, {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Every prefix shorter than the whole blob, from zero bytes up, in both byte orders: a cut that
// falls just after a complete setting still gives nothing, because the count asks for six.
TEST(XSettingsParseTest, EveryPropertyCutShortGivesNothing) {
  for (const bool big_endian : {false, true}) {
    const std::vector<std::uint8_t> whole = Desktop(big_endian).bytes;
    for (std::size_t length = 0; length < whole.size(); ++length) {
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      EXPECT_TRUE(ParseXSettingsIntegers(cut).empty()) << "cut to " << length << " bytes, big-endian " << big_endian;
    }
  }
}

struct LimitsCase {
  std::string name;
  Integers settings;
  DoubleClickLimits limits;
  // GoogleTest prints a case by its name rather than its bytes.
  friend void PrintTo(const LimitsCase& c, std::ostream* out) { *out << c.name; }
};

class DoubleClickLimitsTest : public ::testing::TestWithParam<LimitsCase> {};

TEST_P(DoubleClickLimitsTest, PublishedWhereSensibleElseTheDefaults) {
  // Defaults are 500 and 2. A time of zero or less falls back to 500, a distance of zero is kept,
  // a negative distance falls back to 2, and settings with other names are ignored.
  EXPECT_EQ(DoubleClickLimitsFrom(GetParam().settings), GetParam().limits);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DoubleClickLimitsTest,
    ::testing::Values(
        LimitsCase{"NonePublished", {{"Net/CursorBlinkTime", 1200}}, {500, 2}},
        LimitsCase{"BothPublished", {{"Net/DoubleClickTime", 1500}, {"Net/DoubleClickDistance", 8}}, {1500, 8}},
        LimitsCase{"OnlyTheTime", {{"Net/DoubleClickTime", 250}}, {250, 2}},
        LimitsCase{"NoDistanceMeansTheSamePixel", {{"Net/DoubleClickDistance", 0}}, {500, 0}},
        LimitsCase{"NoTimeWouldNeverPair", {{"Net/DoubleClickTime", 0}, {"Net/DoubleClickDistance", -3}}, {500, 2}},
        LimitsCase{"NegativeTime", {{"Net/DoubleClickTime", -400}}, {500, 2}}),
    [](const ::testing::TestParamInfo<LimitsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace twilk
