// Reading the XSETTINGS property's bytes, and Xft.dpi from the resource database.
#include "platform/sdl/x11/settings.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/sdl/x11/xlib.h"

namespace twilk {
namespace {

enum class SettingType : std::uint8_t { Integer = 0, String = 1, Colour = 2 };

// A cursor over the property that answers nothing once it would read past the end.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool big_endian) : bytes_(bytes), big_endian_(big_endian) {}

  std::optional<std::uint8_t> Byte() {
    if (!Has(1)) return std::nullopt;
    return bytes_[at_++];
  }
  std::optional<std::uint16_t> Card16() {
    if (!Has(2)) return std::nullopt;
    const std::uint16_t a = bytes_[at_];
    const std::uint16_t b = bytes_[at_ + 1];
    at_ += 2;
    return static_cast<std::uint16_t>(big_endian_ ? (a << 8) | b : (b << 8) | a);
  }
  std::optional<std::uint32_t> Card32() {
    if (!Has(4)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t byte = bytes_[at_ + (big_endian_ ? i : 3 - i)];
      value = (value << 8) | byte;
    }
    at_ += 4;
    return value;
  }
  // `length` bytes of text and the padding to the next multiple of four.
  std::optional<std::string> PaddedString(std::size_t length) {
    if (!Has(length) || !Has(length + (4 - length % 4) % 4)) return std::nullopt;
    const std::size_t padded = length + (4 - length % 4) % 4;
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += padded;
    return text;
  }
  bool Skip(std::size_t count) {
    if (!Has(count)) return false;
    at_ += count;
    return true;
  }

 private:
  bool Has(std::size_t count) const { return bytes_.size() - at_ >= count; }

  std::span<const std::uint8_t> bytes_;
  bool big_endian_;
  std::size_t at_ = 0;
};

// The dots per inch at which a desktop shows each pixel as one device pixel.
constexpr double kUnscaledDpi = 96.0;
// Xft/DPI counts 1024ths of a dot per inch.
constexpr double kXSettingsDpiUnit = 1024.0;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A positive, finite number written in full ("2", "1.5", " 192 "), else nothing.
std::optional<double> PositiveNumber(std::string_view text) {
  text = Trimmed(text);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

constexpr std::uint8_t kLeastSignificantFirst = 0;
constexpr std::uint8_t kMostSignificantFirst = 1;

}  // namespace

std::map<std::string, std::int32_t> ParseXSettingsIntegers(std::span<const std::uint8_t> property) {
  if (property.empty()) return {};
  const std::uint8_t order = property[0];
  if (order != kLeastSignificantFirst && order != kMostSignificantFirst) return {};
  Reader reader(property, order == kMostSignificantFirst);
  if (!reader.Skip(4) || !reader.Card32()) return {};  // the byte order and padding, the serial
  const std::optional<std::uint32_t> count = reader.Card32();
  if (!count) return {};

  std::map<std::string, std::int32_t> integers;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::optional<std::uint8_t> type = reader.Byte();
    const std::optional<std::uint16_t> name_length = reader.Skip(1) ? reader.Card16() : std::nullopt;
    if (!type || !name_length) return {};
    const std::optional<std::string> name = reader.PaddedString(*name_length);
    if (!name || !reader.Card32()) return {};  // the serial of its last change
    switch (static_cast<SettingType>(*type)) {
      case SettingType::Integer: {
        const std::optional<std::uint32_t> value = reader.Card32();
        if (!value) return {};
        integers[*name] = static_cast<std::int32_t>(*value);
        break;
      }
      case SettingType::String: {
        const std::optional<std::uint32_t> length = reader.Card32();
        if (!length || !reader.PaddedString(*length)) return {};
        break;
      }
      case SettingType::Colour:
        if (!reader.Skip(8)) return {};  // red, blue, green, alpha: 16 bits each
        break;
      default:
        return {};
    }
  }
  return integers;
}

DoubleClickLimits DoubleClickLimitsFrom(const std::map<std::string, std::int32_t>& settings,
                                        DoubleClickLimits fallback) {
  DoubleClickLimits limits = fallback;
  if (const auto time = settings.find("Net/DoubleClickTime"); time != settings.end() && time->second > 0) {
    limits.milliseconds = static_cast<std::uint32_t>(time->second);
  }
  if (const auto distance = settings.find("Net/DoubleClickDistance");
      distance != settings.end() && distance->second >= 0) {
    limits.distance = distance->second;
  }
  return limits;
}

std::optional<double> ResourceDpi(std::string_view resources) {
  // Asked as XGetDefault(display, "Xft", "dpi") asks it, which is how Xft reads it, so that the
  // database's own rules (tight over loose bindings, the later of two entries, comments) hold.
  XrmInitialize();
  const std::string text(resources);
  const std::unique_ptr<std::remove_pointer_t<XrmDatabase>, decltype(&XrmDestroyDatabase)> database(
      XrmGetStringDatabase(text.c_str()), &XrmDestroyDatabase);
  char* type = nullptr;
  XrmValue value{};
  if (!database || !XrmGetResource(database.get(), "Xft.dpi", "Program.Name", &type, &value) ||
      value.addr == nullptr) {
    return std::nullopt;
  }
  return PositiveNumber(std::string_view(value.addr, strnlen(value.addr, value.size)));
}

double DesktopDeviceScale(std::optional<std::string_view> gdk_scale,
                          const std::map<std::string, std::int32_t>& settings, std::string_view resources) {
  if (gdk_scale) {
    if (const std::optional<double> scale = PositiveNumber(*gdk_scale)) return *scale;
  }
  if (const auto factor = settings.find("Gdk/WindowScalingFactor"); factor != settings.end() && factor->second > 0) {
    return factor->second;
  }
  if (const auto dpi = settings.find("Xft/DPI"); dpi != settings.end() && dpi->second > 0) {
    return dpi->second / kXSettingsDpiUnit / kUnscaledDpi;
  }
  if (const std::optional<double> dpi = ResourceDpi(resources)) return *dpi / kUnscaledDpi;
  return 1.0;
}

}  // namespace twilk
