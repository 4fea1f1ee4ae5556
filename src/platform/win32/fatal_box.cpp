// The system's message box.
#include "platform/win32/fatal_box.h"

#include "platform/win32/unicode.h"

namespace twilk {

void MessageBoxReporter::Show(std::string_view title, std::string_view message, HWND owner) {
  // Modal: it returns once dismissed. Both strings are widened for the wide call, and a null owner
  // leaves the box unowned.
  MessageBoxW(owner, Widen(message).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace twilk
