// The desktop's settings as X11 desktops publish them: the property that the owner of the
// _XSETTINGS_S<screen> selection keeps, a documented binary layout read here without Xlib.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "forms/click_tracker.h"

namespace twilk {

// The integer settings of an _XSETTINGS_SETTINGS property, by name. Strings and colours are
// skipped; a property that is cut short or malformed anywhere gives nothing at all, since a
// settings daemon that wrote garbage once cannot be trusted for the parts that happen to parse.
std::map<std::string, std::int32_t> ParseXSettingsIntegers(std::span<const std::uint8_t> property);

// The double-click limits the desktop publishes (Net/DoubleClickTime in milliseconds,
// Net/DoubleClickDistance in pixels), each falling back to `fallback` where it is missing or
// makes no sense.
DoubleClickLimits DoubleClickLimitsFrom(const std::map<std::string, std::int32_t>& settings,
                                        DoubleClickLimits fallback = {});

}  // namespace twilk
