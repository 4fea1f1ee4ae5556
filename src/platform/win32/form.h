// Form: the forms runtime over the Win32 API. It builds a window from a FormDescription, runs
// its message loop and turns the window's messages into the program's own few events:
//
//   the window's messages                       the core
//   ------------------------------------------  ------------------------------------------------
//   WM_LBUTTONDOWN, then WM_LBUTTONUP on the    ClickHandler(surface, random), run to its end;
//     client area (WM_LBUTTONDBLCLK, the        no message is handled meanwhile: they queue
//     system's double-click, starts none)       and are handled in order after it
//   WM_PAINT                                    RasterSurface::Repaint(rect) for each rectangle
//                                               of the update region, then those parts shown
//   WM_SIZE (minimised: 0 x 0)                  RasterSurface::Resize(width, height)
//   WM_CLOSE                                    the window goes, the loop ends (after a run
//                                               that was going on when it was asked for)
//   what the handler draws                      drawn on the window's DC as it is drawn
//   an error from the handler or the window     message box, exit status 1
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/form_description.h"
#include "platform/win32/fatal_error_box.h"
#include "platform/win32/file_time_clock.h"
#include "platform/win32/window_presenter.h"
#include "surface/random_source.h"
#include "surface/raster_surface.h"

namespace twilk::win32 {

// The form's click handler. An error it returns takes the fatal-error path.
using ClickHandler = std::function<Status(DrawingSurface& surface, RandomSource& random)>;

// The executable's own icon resource (twilk.rc), preferred to the description's .ico bytes.
inline constexpr int kIconResourceId = 1;

class Form {
 public:
  // Decodes the picture, finds the font, and shows the window (titled, sized and placed as
  // described) with its picture. `show` is how ShowWindow shows a normal window.
  static Result<std::unique_ptr<Form>> Create(const FormDescription& description, int show = SW_SHOWDEFAULT);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Handles messages until the window is closed (0) or an error takes the fatal-error path (1,
  // once `reporter` has shown it).
  int Run(const ClickHandler& on_click, FatalErrorReporter& reporter);

  HWND window() const { return window_; }
  const RasterSurface& surface() const { return surface_; }

 private:
  Form(std::string title, PixelBuffer picture, std::unique_ptr<TextFace> face, SurfaceLook look);

  Status CreateWindowFor(const FormDescription& description, int show);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Paint();
  void Click(LPARAM where);
  void Fail(RunError error);

  std::string title_;
  PixelBuffer picture_;
  std::unique_ptr<TextFace> face_;
  FileTimeClock clock_;
  RandomSource random_{clock_};  // one for the program's whole life
  RasterSurface surface_;
  WindowPresenter presenter_;
  HWND window_ = nullptr;
  const ClickHandler* on_click_ = nullptr;  // while Run runs
  // A primary press is down whose release on the client area makes a click.
  bool click_pending_ = false;
  std::optional<RunError> failure_;
};

// The program's whole life: builds the form, shows it and runs its loop. Returns the exit status;
// a start-up failure is reported like a run-time error.
int RunForm(const FormDescription& description, const ClickHandler& on_click);
int RunForm(const FormDescription& description, const ClickHandler& on_click, FatalErrorReporter& reporter);

}  // namespace twilk::win32
