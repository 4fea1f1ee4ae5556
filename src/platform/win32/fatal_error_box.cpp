// The fatal-error message and the system's message box.
#include "platform/win32/fatal_error_box.h"

#include "platform/win32/win32_unicode.h"

#include <algorithm>

namespace twilk::win32 {

std::string RunErrorMessage(const RunError& error) {
  // The two newlines leave a blank line between the quoted number and the description, which is
  // appended as given.
  return "Run-time error '" + std::to_string(error.number) + "':\n\n" + error.description;
}

void MessageBoxReporter::Show(std::string_view title, std::string_view message, HWND owner) {
  // MB_SETFOREGROUND brings the box to the foreground, even over other windows.
  MessageBoxW(owner, Widen(message).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}


}  // namespace twilk::win32
