// Building the window from its description, its window procedure and the message loop.
#include "platform/win32/form.h"

#include <windowsx.h>

#include <cassert>
#include <cstdio>
#include <vector>

#include "platform/win32/win32_picture.h"
#include "platform/win32/win32_text_face.h"
#include "platform/win32/win32_unicode.h"

namespace twilk::win32 {
namespace {

constexpr wchar_t kClassName[] = L"TWILK.Form";

RunError WindowError(const char* what) {
  return {error::kDeviceError, std::string(what) + " (system error " + std::to_string(GetLastError()) + ")"};
}

std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The image of a .ico file (a directory of 16-byte entries after a 6-byte header) that is
// `side` pixels square.
HICON IconFromIcoFile(std::span<const std::uint8_t> ico, int side) {
  if (ico.size() < 6) return nullptr;
  const std::uint32_t count = Le(ico, 4, 2);
  for (std::uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int width = ico[entry] == 0 ? 256 : ico[entry];
    const int height = ico[entry + 1] == 0 ? 256 : ico[entry + 1];
    const std::uint32_t size = Le(ico, entry + 8, 4);
    const std::uint32_t offset = Le(ico, entry + 12, 4);
    if (width != side || height != side || offset > ico.size() || size > ico.size() - offset) continue;
    // The image is an icon resource as the resource compiler would store it; the call only reads it.
    return CreateIconFromResourceEx(const_cast<BYTE*>(ico.data() + offset), size, TRUE, 0x00030000, side, side,
                                    LR_DEFAULTCOLOR);
  }
  return nullptr;
}

// The executable's icon image of that size, or the description's own when it carries none.
HICON LoadIconImage(HINSTANCE instance, std::span<const std::uint8_t> ico, int side) {
  HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(kIconResourceId), IMAGE_ICON, side, side, LR_DEFAULTCOLOR);
  if (icon != nullptr) return static_cast<HICON>(icon);
  return IconFromIcoFile(ico, side);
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

Result<std::unique_ptr<Form>> Form::Create(const FormDescription& description, int show) {
  // The surface draws one-pixel lines in pixel units and keeps nothing for later repaints.
  assert(description.scale_mode == ScaleMode::Pixels);
  assert(description.draw_width == 1);
  assert(!description.auto_redraw);

  auto picture = DecodePicture(description.picture);
  if (!picture.ok()) return picture.error();
  auto face = GdiTextFace::Open(description.font);
  if (!face.ok()) return face.error();

  std::unique_ptr<Form> form(new Form(std::string(description.title), std::move(picture.value()),
                                      std::move(face.value()), {description.back_colour, description.fore_colour}));
  if (Status created = form->CreateWindowFor(description, show); !created.ok()) return created.error();
  return form;
}

Form::Form(std::string title, PixelBuffer picture, std::unique_ptr<TextFace> face, SurfaceLook look)
    : title_(std::move(title)),
      picture_(std::move(picture)),
      face_(std::move(face)),
      surface_(picture_, *face_, look),
      presenter_(surface_) {
  surface_.SetDamageSink(&presenter_);
}

Form::~Form() {
  if (window_ != nullptr) {
    // Unhooked first: a window taken down with the form posts no quit to whoever runs next.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

Status Form::CreateWindowFor(const FormDescription& description, int show) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (!GetClassInfoExW(instance, kClassName, &known)) {
    WNDCLASSEXW form_class{};
    form_class.cbSize = sizeof form_class;
    // The system's own double-click time and distance decide what is a double-click.
    form_class.style = CS_DBLCLKS;
    form_class.lpfnWndProc = &Form::WindowProc;
    form_class.hInstance = instance;
    form_class.hIcon = LoadIconImage(instance, description.icon, 32);
    form_class.hIconSm = LoadIconImage(instance, description.icon, 16);
    form_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    // No background brush: WM_PAINT paints every invalid pixel itself.
    form_class.hbrBackground = nullptr;
    form_class.lpszClassName = kClassName;
    if (RegisterClassExW(&form_class) == 0) return WindowError("Cannot register the window class");
  }

  const DWORD style = WindowStyle(description);
  const DWORD ex_style = WindowExStyle(description);
  RECT frame{0, 0, description.ClientWidthPixels(), description.ClientHeightPixels()};
  if (!AdjustWindowRectEx(&frame, style, FALSE, ex_style)) return WindowError("Cannot size the window");
  int x = CW_USEDEFAULT;
  int y = CW_USEDEFAULT;
  if (description.start_position == StartPosition::Manual) {
    x = description.left_twips / kTwipsPerPixel;
    y = description.top_twips / kTwipsPerPixel;
  }
  // Hidden until the picture is in it; WM_NCCREATE ties the window to this form.
  HWND window = CreateWindowExW(ex_style, kClassName, Widen(title_).c_str(), style, x, y, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (window == nullptr) return WindowError("Cannot create the window");

  RECT client{};
  GetClientRect(window_, &client);
  if (Status sized = surface_.Resize(client.right, client.bottom); !sized.ok()) return sized;
  ShowWindow(window_, ShowCommand(description, show));
  UpdateWindow(window_);
  if (failure_) return *failure_;
  return {};
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    form->window_ = window;
    form->presenter_.SetWindow(window);
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return form->Handle(message, wparam, lparam);
}

LRESULT Form::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      if (!failure_) {
        if (Status resized = surface_.Resize(LOWORD(lparam), HIWORD(lparam)); !resized.ok()) Fail(resized.error());
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (failure_) return 0;
      click_pending_ = true;
      // Held so that the release is seen wherever it happens: outside, it makes no click.
      SetCapture(window_);
      return 0;
    case WM_LBUTTONUP: {
      const bool pending = click_pending_;
      click_pending_ = false;
      if (GetCapture() == window_) ReleaseCapture();
      if (pending) Click(lparam);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      // The second press of a double-click; the program handles no double-click, and its
      // release makes no click.
      click_pending_ = false;
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
      // Another button between press and release cancels the click.
      click_pending_ = false;
      break;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lparam) != window_) click_pending_ = false;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND window = window_;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      presenter_.SetWindow(nullptr);
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

void Form::Paint() {
  // Read before BeginPaint validates it: exactly these parts are shown afresh.
  std::vector<Rect> rects = UpdateRectangles(window_);
  for (Rect& rect : rects) {
    rect = rect.Intersect(surface_.pixels().Bounds());
    if (!rect.IsEmpty()) surface_.Repaint(rect);
  }
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window_, &paint);
  if (dc != nullptr) presenter_.Blit(dc, rects);
  EndPaint(window_, &paint);
}

void Form::Click(LPARAM where) {
  if (failure_ || on_click_ == nullptr) return;
  // A minimised window's client area is empty: no release is on it.
  if (!surface_.pixels().Bounds().Contains(GET_X_LPARAM(where), GET_Y_LPARAM(where))) return;
  // The run holds the thread: the messages that arrive meanwhile are handled after it returns.
  if (Status ran = (*on_click_)(surface_, random_); !ran.ok()) Fail(ran.error());
}

void Form::Fail(RunError error) {
  if (!failure_) failure_ = std::move(error);
}

int Form::Run(const ClickHandler& on_click, FatalErrorReporter& reporter) {
  on_click_ = &on_click;
  MSG message{};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) {
      Fail(WindowError("Cannot read the window's messages"));
    } else {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (failure_) break;
  }
  on_click_ = nullptr;
  if (!failure_) return 0;
  const std::string text = RunErrorMessage(*failure_);
  std::fprintf(stderr, "%s\n", text.c_str());
  // The window stays up behind the box, and takes no more clicks.
  reporter.Show(title_, text, window_);
  return 1;
}

int RunForm(const FormDescription& description, const ClickHandler& on_click) {
  MessageBoxReporter reporter;
  return RunForm(description, on_click, reporter);
}

int RunForm(const FormDescription& description, const ClickHandler& on_click, FatalErrorReporter& reporter) {
  auto form = Form::Create(description);
  if (!form.ok()) {
    const std::string text = RunErrorMessage(form.error());
    std::fprintf(stderr, "%s\n", text.c_str());
    reporter.Show(description.title, text, nullptr);
    return 1;
  }
  return form.value()->Run(on_click, reporter);
}

}  // namespace twilk::win32
