// The DPI the window is shown at, from the newest API the system has: Windows 10 (1607 on) tells
// each window's and the system's DPI and frames a window for a given DPI; before it, the screen's
// logical DPI is all there is.
#pragma once

#include <windows.h>

namespace twilk {

// The DPI at which 1 device pixel is 1 pixel.
inline constexpr UINT kBaseDpi = USER_DEFAULT_SCREEN_DPI;

// The window's DPI (the monitor's, for a process aware of per-monitor DPI), or with no window the
// system's: the primary monitor's as the program started.
UINT DpiOf(HWND window);
// AdjustWindowRectEx for a window at `dpi`: the frame's parts are sized for the window's monitor.
BOOL AdjustFrameForDpi(RECT& rect, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace twilk
