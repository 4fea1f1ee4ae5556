// The class the program's windows carry in WM_CLASS: the id of its desktop entry, so that docks
// and task bars link a running window to the launcher it came from. The build defines it, from
// the one place the id is set (cmake/AppId.cmake).
#pragma once

namespace twilk {

inline constexpr char kWindowClass[] = TWILK_APP_ID;

}  // namespace twilk
