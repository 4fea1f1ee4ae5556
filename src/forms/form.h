// Form: the program's forms runtime. It builds a window from a FormDescription, runs its event
// loop and turns what the window system says into the program's own few events:
//
//   the window system                           the core
//   ------------------------------------------  ------------------------------------------------
//   primary button pressed and released on the  ClickHandler(surface, random), run to its end;
//     client area, the press not the second     nothing else is handled meanwhile, and the
//     of a double-click                         events that arrive wait their turn
//   part of the client area exposed             RasterSurface::Repaint(part): background and
//                                               picture, the drawing there is gone
//   client area resized (minimised: 0 x 0)      RasterSurface::Resize(width, height)
//   close requested                             the loop ends once the current run is over
//   what the handler draws                      presented as it is drawn, rectangle by rectangle
//   an error from the handler or the window     message box and stderr, exit status 1
//
// Only this layer sees SDL's window and event API, and Xlib.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/event_translator.h"
#include "forms/fatal_error.h"
#include "forms/form_description.h"
#include "forms/window_presenter.h"
#include "surface/random_source.h"
#include "surface/raster_surface.h"

namespace twilk {

// The form's click handler. An error it returns takes the fatal-error path.
using ClickHandler = std::function<Status(DrawingSurface& surface, RandomSource& random)>;

class Form {
 public:
  // Opens the display, decodes the picture and icon, finds the font, and shows the window
  // (titled, sized and placed as described) with its picture.
  static Result<std::unique_ptr<Form>> Create(const FormDescription& description);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Handles events until the window is closed (0) or an error takes the fatal-error path (1,
  // once `reporter` has shown it).
  int Run(const ClickHandler& on_click, FatalErrorReporter& reporter);

  SDL_Window* window() const { return window_.get(); }
  const RasterSurface& surface() const { return surface_; }

 private:
  class Video;
  struct WindowDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  using WindowPtr = std::unique_ptr<SDL_Window, WindowDestroy>;

  Form(std::unique_ptr<Video> video, std::string title, PixelBuffer picture, std::unique_ptr<TextFace> face,
       SurfaceLook look, WindowPtr window, std::optional<X11Window> x11);

  Status Show();
  Status Handle(const FormEvent& event, const ClickHandler& on_click);
  int Fail(const RunError& error, FatalErrorReporter& reporter);

  std::unique_ptr<Video> video_;
  std::string title_;
  PixelBuffer picture_;
  std::unique_ptr<TextFace> face_;
  WindowPtr window_;
  SystemClock clock_;
  RandomSource random_{clock_};  // one for the program's whole life
  RasterSurface surface_;
  WindowPresenter presenter_;
  EventTranslator events_;
};

// The program's whole life: builds the form, shows it and runs its loop. Returns the exit status;
// a start-up failure is reported like a run-time error.
int RunForm(const FormDescription& description, const ClickHandler& on_click);
int RunForm(const FormDescription& description, const ClickHandler& on_click, FatalErrorReporter& reporter);

}  // namespace twilk
