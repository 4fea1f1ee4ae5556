// The desktop's settings as X11 desktops publish them: the property that the owner of the
// _XSETTINGS_S<screen> selection keeps, a documented binary layout read here without Xlib, and the
// scale a desktop gives its windows, from those settings, the resource database and GDK_SCALE.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// The dots per inch the desktop gives Xft in the resource database (the RESOURCE_MANAGER property
// of the root window, as xrdb writes it): what Xlib's resource lookup finds for Xft.dpi, an entry
// of that name or one that reaches it through a loose binding (*dpi). Nothing where there is none
// or its value is not a positive number.
std::optional<double> ResourceDpi(std::string_view resources);

// How many device pixels the desktop gives each of a window's pixels, from what an X11 desktop
// says of it, the first that says something sensible: GDK_SCALE (`gdk_scale`, where set), the
// XSETTINGS Gdk/WindowScalingFactor, then the dots per inch over 96: Xft/DPI (in 1024ths of a dot
// per inch) from the XSETTINGS, else Xft.dpi from the resource database. 1 where none does.
double DesktopDeviceScale(std::optional<std::string_view> gdk_scale,
                          const std::map<std::string, std::int32_t>& settings, std::string_view resources);

}  // namespace twilk
