// The fatal-error message and the system's message box.
#include "forms_win32/fatal_error_box.h"

#include <algorithm>

namespace twilk::win32 {

// For error 6 with description "Overflow" this gives "Run-time error '6':\n\nOverflow".
std::string RunErrorMessage(const RunError& error) {
  return "Run-time error '" + std::to_string(error.number) + "':\n\n" + error.description;
}

void MessageBoxReporter::Show(std::string_view title, std::string_view message, HWND owner) {
  // MessageBoxW returns only once the box is dismissed; both strings are converted from UTF-8
  // first.
  MessageBoxW(owner, Widen(message).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::wstring Widen(std::string_view text) {
  // An empty input returns at once, since a zero-length conversion would fail.
  if (text.empty()) return {};
  // The first call, with no buffer, returns the length needed in UTF-16 units, or 0 on failure.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // A failed conversion leaves the string empty.
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace twilk::win32
