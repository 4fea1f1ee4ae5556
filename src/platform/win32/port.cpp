// The window built from its description, and its messages as raw inputs, on the Win32 API; the
// icons and presenting are icon.cpp's and window_presenter.cpp's.
#include "platform/win32/port.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "platform/win32/dpi.h"
#include "platform/win32/icon.h"
#include "platform/win32/window_presenter.h"
#include "platform/win32/unicode.h"

namespace twilk {
namespace {

constexpr wchar_t kClassName[] = L"TWILK.Form";

RunError WindowError(const char* what) {
  return {error::kDeviceError, std::string(what) + " (system error " + std::to_string(GetLastError()) + ")"};
}

// Once per process: the class, with the system's own double-click rule and the icons.
Status RegisterFormClass(HINSTANCE instance, std::span<const IconImage> ico, WNDPROC procedure) {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (GetClassInfoExW(instance, kClassName, &known)) return {};

  const ClassIcons icons = LoadClassIcons(instance, ico);
  WNDCLASSEXW form_class{};
  form_class.cbSize = sizeof form_class;
  // WM_LBUTTONDBLCLK: the system's own double-click time and distance judge the second press.
  form_class.style = CS_DBLCLKS;
  form_class.lpfnWndProc = procedure;
  form_class.hInstance = instance;
  form_class.hIcon = icons.icon;
  form_class.hIconSm = icons.icon_small;
  form_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // No background brush: every invalid pixel is repainted from the surface.
  form_class.hbrBackground = nullptr;
  form_class.lpszClassName = kClassName;
  if (RegisterClassExW(&form_class) == 0) return WindowError("Cannot register the window class");
  return {};
}

DWORD WindowStyle(const FormDescription& description) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION;
  style |= description.border_style == BorderStyle::Sizable ? WS_THICKFRAME : WS_DLGFRAME;
  if (description.control_box) {
    style |= WS_SYSMENU;
    if (description.min_button) style |= WS_MINIMIZEBOX;
    if (description.max_button) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

DWORD WindowExStyle(const FormDescription& description) {
  return description.border_style == BorderStyle::FixedDialog ? WS_EX_DLGMODALFRAME : 0;
}

int ShowCommand(const FormDescription& description, int normal) {
  switch (description.window_state) {
    case WindowState::Minimised:
      return SW_SHOWMINIMIZED;
    case WindowState::Maximised:
      return SW_SHOWMAXIMIZED;
    case WindowState::Normal:
      break;
  }
  return normal;
}

// The update region as rectangles, in client coordinates.
std::vector<Rect> UpdateRectangles(HWND window) {
  std::vector<Rect> rects;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  if (region == nullptr) return rects;
  if (GetUpdateRgn(window, region, FALSE) > NULLREGION) {
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<RGNDATAHEADER> storage(size / sizeof(RGNDATAHEADER) + 2);
    auto* data = reinterpret_cast<RGNDATA*>(storage.data());
    if (size > 0 && GetRegionData(region, size, data) == size) {
      const auto* parts = reinterpret_cast<const RECT*>(data->Buffer);
      for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        const RECT& part = parts[i];
        rects.push_back({part.left, part.top, part.right - part.left, part.bottom - part.top});
      }
    }
  }
  DeleteObject(region);
  return rects;
}

}  // namespace

Win32Port::Win32Port(FatalErrorReporter& reporter, int show) : reporter_(&reporter), show_(show) {}

Win32Port::~Win32Port() {
  if (window_ != nullptr) {
    // Unhooked first: what taking it down sends is no input of this port's.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

double Win32Port::DeviceScale() {
  return static_cast<double>(DpiOf(window_)) / kBaseDpi;
}

Result<OpenedWindow> Win32Port::OpenWindow(const FormDescription& description, int scale,
                                           std::span<const IconImage> icon) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (Status registered = RegisterFormClass(instance, icon, &Win32Port::WindowProc); !registered.ok()) {
    return registered.error();
  }
  const DWORD style = WindowStyle(description);
  const DWORD ex_style = WindowExStyle(description);
  // The loop's scale came from the system's DPI, which the frame's parts are sized for too.
  const UINT system_dpi = DpiOf(nullptr);
  RECT frame{0, 0, description.ClientWidthPixels() * scale, description.ClientHeightPixels() * scale};
  if (!AdjustFrameForDpi(frame, style, ex_style, system_dpi)) return WindowError("Cannot size the window");
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (description.start_position == StartPosition::Manual) {
    x = description.left_twips / kTwipsPerPixel * scale;
    y = description.top_twips / kTwipsPerPixel * scale;
  }
  // Hidden until the first present; WM_NCCREATE ties the window to this port.
  HWND window = CreateWindowExW(ex_style, kClassName, Widen(description.title).c_str(), style, x, y,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (window == nullptr) return WindowError("Cannot create the window");
  presenter_.emplace(window);
  show_command_ = ShowCommand(description, show_);

  RECT client{};
  GetClientRect(window_, &client);
  OpenedWindow opened;
  opened.width = client.right;
  opened.height = client.bottom;
  opened.double_click = {GetDoubleClickTime(), GetSystemMetrics(SM_CXDOUBLECLK) / 2};
  // Whatever creating the window said, the size above says as of now.
  pending_.clear();
  last_size_ = SizeInput{opened.width, opened.height};
  // A window that opens on a monitor of another DPI than the primary's is sized for that one, as
  // the system would size it were it moved there: the scale, then the size, follow the loop's
  // first present.
  dpi_ = system_dpi;
  if (const UINT window_dpi = DpiOf(window_); window_dpi != system_dpi) {
    RECT now{};
    GetWindowRect(window_, &now);
    RECT suggested{0, 0, MulDiv(opened.width, static_cast<int>(window_dpi), static_cast<int>(system_dpi)),
                   MulDiv(opened.height, static_cast<int>(window_dpi), static_cast<int>(system_dpi))};
    AdjustFrameForDpi(suggested, style, ex_style, window_dpi);
    OffsetRect(&suggested, now.left - suggested.left, now.top - suggested.top);
    ChangeDpi(window_dpi, suggested);
  }
  return opened;
}

Result<RawInput> Win32Port::NextInput() {
  while (pending_.empty()) {
    MSG message{};
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) return WindowError("Cannot read the window's messages");
    if (got == 0) {
      // A quit message ends the loop as a close does, but leaves the window up.
      pending_.push_back(CloseInput{});
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  RawInput next = std::move(pending_.front());
  pending_.pop_front();
  return next;
}

Status Win32Port::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (!presenter_) return {};  // the window is gone
  if (!shown_) {
    // Hidden until now, so that it appears with its picture already in it.
    shown_ = true;
    ShowWindow(window_, show_command_);
  }
  return presenter_->Present(pixels, rects);
}

void Win32Port::ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) {
  // The system's box carries the system's error icon.
  (void)icon;
  // The window stays up behind the box, repainted as it is uncovered, and takes no more clicks.
  ++modal_depth_;
  reporter_->Show(title, message, window_);
  --modal_depth_;
}

LRESULT CALLBACK Win32Port::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* port = static_cast<Win32Port*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(port));
    port->window_ = window;
  }
  auto* port = reinterpret_cast<Win32Port*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (port == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return port->Handle(message, wparam, lparam);
}

LRESULT Win32Port::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // Read before it is validated: exactly these parts are repainted.
      const std::vector<Rect> rects = UpdateRectangles(window_);
      ValidateRect(window_, nullptr);
      for (const Rect& rect : rects) Deliver(ExposeInput{rect});
      return 0;
    }
    case WM_SIZE:
      Size(wparam == SIZE_MINIMIZED ? SizeInput{} : SizeInput{LOWORD(lparam), HIWORD(lparam)});
      return 0;
    case WM_DPICHANGED:
      ChangeDpi(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
      ++modal_depth_;
      break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
      if (modal_depth_ > 0) --modal_depth_;
      break;
    case WM_LBUTTONDOWN:
      Press(PointerButton::Primary, lparam, DoubleClickJudgement::First);
      // Held so that the release is seen wherever it happens: outside, it makes no click.
      SetCapture(window_);
      holding_mouse_ = true;
      return 0;
    case WM_LBUTTONDBLCLK:
      Press(PointerButton::Primary, lparam, DoubleClickJudgement::Second);
      return 0;
    case WM_LBUTTONUP:
      Release(lparam);
      if (holding_mouse_) {
        holding_mouse_ = false;
        ReleaseCapture();
      }
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      Press(PointerButton::Other, lparam, DoubleClickJudgement::First);
      break;
    case WM_CAPTURECHANGED:
      if (holding_mouse_ && reinterpret_cast<HWND>(lparam) != window_) {
        // Another window took the mouse: its release will not come here.
        holding_mouse_ = false;
        pending_.push_back(CancelInput{});
      }
      return 0;
    case WM_KILLFOCUS:
      // Keys held now are let go in another window.
      pending_.push_back(CancelInput{});
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      KeyChange(wparam, lparam, message == WM_KEYDOWN);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      // Alt's: the system's shortcuts (Alt+F4, Alt+Space) still work.
      KeyChange(wparam, lparam, message == WM_SYSKEYDOWN);
      break;
    case WM_CLOSE:
      pending_.push_back(CloseInput{});
      break;  // the system takes the window down
    case WM_NCDESTROY: {
      HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      presenter_.reset();
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void Win32Port::Press(PointerButton button, LPARAM where, DoubleClickJudgement judged) {
  PointerInput press;
  press.pressed = true;
  press.button = button;
  press.time = static_cast<std::uint32_t>(GetMessageTime());
  press.x = GET_X_LPARAM(where);
  press.y = GET_Y_LPARAM(where);
  press.judged = judged;
  pending_.push_back(press);
}

void Win32Port::Release(LPARAM where) {
  PointerInput release;
  release.time = static_cast<std::uint32_t>(GetMessageTime());
  release.x = GET_X_LPARAM(where);
  release.y = GET_Y_LPARAM(where);
  pending_.push_back(release);
}

void Win32Port::KeyChange(WPARAM key, LPARAM flags, bool pressed) {
  KeyInput input;
  input.key = key == VK_RETURN ? Key::Enter : key == VK_SPACE ? Key::Space : Key::Other;
  input.pressed = pressed;
  const auto held = [](int virtual_key) { return GetKeyState(virtual_key) < 0; };
  // Bit 29 of the flags: Alt was down as the key went.
  input.with_command = (flags & (LPARAM{1} << 29)) != 0 || held(VK_CONTROL) || held(VK_MENU) || held(VK_LWIN) ||
                       held(VK_RWIN);
  pending_.push_back(input);
}

void Win32Port::Size(SizeInput size) {
  // The system repeats a size on some changes of state (the first show, activation); one is enough.
  if (last_size_ == size) return;
  last_size_ = size;
  Deliver(size);
}

void Win32Port::ChangeDpi(UINT dpi, const RECT& suggested) {
  if (dpi != dpi_) {
    dpi_ = dpi;
    Deliver(ScaleInput{.device_pixels_per_pixel = static_cast<double>(dpi) / kBaseDpi, .size = {}});
  }
  // Its WM_SIZE, sent from inside, brings the new size after the scale.
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Port::Deliver(RawInput input) {
  if (modal_depth_ > 0 && immediate_ && pending_.empty() && !handling_now_) {
    handling_now_ = true;
    const bool ended = immediate_(input);
    handling_now_ = false;
    // The loop is over (the error was shown): what NextInput gives next only lets it see so.
    if (ended) pending_.push_back(CloseInput{});
    return;
  }
  pending_.push_back(std::move(input));
}

}  // namespace twilk
