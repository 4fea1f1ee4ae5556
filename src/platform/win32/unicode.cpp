/*
 * Converts UTF-8 to UTF-16 with two MultiByteToWideChar calls, one measuring and one filling.
 * Empty input, or a failed measure, gives an empty string.
 */
#include "platform/win32/unicode.h"

#include <windows.h>

#include <algorithm>

namespace twilk {

std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace twilk
