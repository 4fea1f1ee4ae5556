// The DPI functions of user32 that Windows before 10 lacks, looked up once as the program needs them.
#include "platform/win32/dpi.h"

namespace twilk {
namespace {

struct DpiFunctions {
  UINT(WINAPI* for_window)(HWND) = nullptr;
  UINT(WINAPI* for_system)() = nullptr;
  BOOL(WINAPI* adjust_frame)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
};

template <typename Function>
void Find(HMODULE user32, const char* name, Function& function) {
  if (FARPROC found = GetProcAddress(user32, name); found != nullptr) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
  }
}

const DpiFunctions& Functions() {
  static const DpiFunctions functions = [] {
    DpiFunctions found;
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll"); user32 != nullptr) {
      Find(user32, "GetDpiForWindow", found.for_window);
      Find(user32, "GetDpiForSystem", found.for_system);
      Find(user32, "AdjustWindowRectExForDpi", found.adjust_frame);
    }
    return found;
  }();
  return functions;
}

// The screen's logical DPI: the system's for an aware process, 96 for one that is not.
UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kBaseDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT DpiOf(HWND window) {
  const DpiFunctions& dpi = Functions();
  UINT found = 0;
  if (window != nullptr && dpi.for_window != nullptr) {
    found = dpi.for_window(window);
  } else if (window == nullptr && dpi.for_system != nullptr) {
    found = dpi.for_system();
  }
  return found != 0 ? found : ScreenDpi();
}

BOOL AdjustFrameForDpi(RECT& rect, DWORD style, DWORD ex_style, UINT dpi) {
  const auto adjust = Functions().adjust_frame;
  if (adjust != nullptr) return adjust(&rect, style, FALSE, ex_style, dpi);
  return AdjustWindowRectEx(&rect, style, FALSE, ex_style);
}

}  // namespace twilk
