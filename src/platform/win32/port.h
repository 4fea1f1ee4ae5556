// Win32Port: the forms loop's window on the Win32 API. Implemented:
//   [x] DeviceScale          the monitor's DPI over 96 (dpi.h); the program's manifest makes it
//                              aware of the DPI, so the system never stretches the window
//   [x] OpenWindow           the window as described, hidden, with the class's icons (icon.h)
//   [x] NextInput            the message loop; the window procedure queues the inputs in order
//   [x] Present              the first shows the window; GDI draws (window_presenter.h)
//   [x] ShowFatal            MessageBox over the window (fatal_box.h)
//   [x] SetImmediateHandler  exposes, sizes and scales handled at once inside the system's modal
//                              loops
// Everything is in device pixels: the forms loop hands over the enlarged buffer at a scale above 1.
// The picture, the text face and the clock are Win32Resources (resources.h).
//
// Which of the window's messages the window procedure turns into which raw input:
//
//   the window's messages                        raw input
//   -------------------------------------------  ----------------------------------------------
//   WM_LBUTTONDOWN / WM_LBUTTONDBLCLK            a primary press, judged the first / the second
//                                                  of a double-click by the system's own rule
//   WM_LBUTTONUP (the mouse held meanwhile)      a primary release, wherever it happens
//   another button's press                       another button's press, which cancels a click
//   WM_CAPTURECHANGED (the mouse taken by        cancel: the press makes no click, the keys held
//     another window), WM_KILLFOCUS                are let go
//   WM_KEYDOWN / WM_SYSKEYDOWN, WM_KEYUP /       a key down (a held key's repeats too) / up:
//     WM_SYSKEYUP                                  Enter, Space or another, with Ctrl, Alt or the
//                                                  Windows key held
//   WM_PAINT                                     each rectangle of the update region, exposed
//   WM_SIZE (minimised: 0 x 0)                   the client size
//   WM_DPICHANGED (another monitor, the desktop  the new scale, then the size of the rectangle
//     rescaled)                                    the system suggests, which the window takes
//   WM_CLOSE, or a quit message                  close (the window goes at once with WM_CLOSE;
//                                                  a quit message leaves it up)
#pragma once

#include <windows.h>

#include <deque>
#include <optional>

#include "forms/port.h"
#include "platform/win32/fatal_box.h"
#include "platform/win32/window_presenter.h"

namespace twilk {

class Win32Port final : public Port {
 public:
  // The error box shows through `reporter`, which must outlive the port (tests record it). `show`
  // is how the first present shows a normal window (ShowWindow's command).
  explicit Win32Port(FatalErrorReporter& reporter, int show = SW_SHOWDEFAULT);
  ~Win32Port() override;
  Win32Port(const Win32Port&) = delete;
  Win32Port& operator=(const Win32Port&) = delete;

  double DeviceScale() override;
  Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale,
                                  std::span<const IconImage> icon) override;
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  void ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) override;
  void SetImmediateHandler(ImmediateHandler handler) override { immediate_ = std::move(handler); }

  // The window while it is up, else null.
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Press(PointerButton button, LPARAM where, DoubleClickJudgement judged);
  void Release(LPARAM where);
  void KeyChange(WPARAM key, LPARAM flags, bool pressed);
  void Size(SizeInput size);
  // The window's DPI changed: the new scale goes first, then the suggested frame's size.
  void ChangeDpi(UINT dpi, const RECT& suggested);
  // Queues an expose or a size, or has the loop handle it at once inside a modal loop.
  void Deliver(RawInput input);

  FatalErrorReporter* reporter_;
  int show_;
  HWND window_ = nullptr;
  std::optional<WindowPresenter> presenter_;  // while the window is up
  int show_command_ = SW_SHOWDEFAULT;         // the first present's
  bool shown_ = false;
  std::deque<RawInput> pending_;
  std::optional<SizeInput> last_size_;  // the latest size handed on
  UINT dpi_ = 96;                       // the window's, as last handed on
  bool holding_mouse_ = false;          // captured by a primary press until its release
  // Inside a modal loop of the system's (the frame dragged, the error box up), NextInput does not
  // return: exposes and sizes then go to the loop at once, so the window keeps up with the user.
  int modal_depth_ = 0;
  bool handling_now_ = false;
  ImmediateHandler immediate_;
};

}  // namespace twilk
