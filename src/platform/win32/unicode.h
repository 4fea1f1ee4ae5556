// UTF-8 to UTF-16 for the Win32 build's wide calls.
#pragma once

#include <string>
#include <string_view>

namespace twilk {

// Invalid sequences become U+FFFD.
std::wstring Widen(std::string_view text);

}  // namespace twilk
