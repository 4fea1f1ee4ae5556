// FormLoop: the one forms loop every platform runs. It builds the surface from the window's
// description, opens the window through the platform's Port, turns raw input into the program's
// few events (click, repaint, resize, close), runs the click handler, and takes every error the
// same fatal path. It includes no window-system header.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/click_tracker.h"
#include "forms/device_scale.h"
#include "forms/form_description.h"
#include "forms/port.h"
#include "surface/random_source.h"
#include "surface/raster_surface.h"

namespace twilk {

// The form's click handler. An error it returns takes the fatal-error path.
using ClickHandler = std::function<Status(DrawingSurface& surface, RandomSource& random)>;

// "Run-time error '6':\n\nOverflow"
std::string RunErrorMessage(const RunError& error);

// The fatal path, the one way every failure ends the program: the message on stderr, then in the
// port's box over the window titled `title`, with the window's icon where it was decoded. Returns
// the exit status, 1.
int ReportFatal(Port& port, std::string_view title, const RunError& error, std::span<const IconImage> icon = {});

// The client area made from a description: its picture, its text face and the surface that draws
// with them, with no size yet. twilk, twilk-render and the benchmarks all start from this.
class FormSurface {
 public:
  static Result<std::unique_ptr<FormSurface>> Create(const FormDescription& description, Resources& resources);
  FormSurface(const FormSurface&) = delete;
  FormSurface& operator=(const FormSurface&) = delete;

  RasterSurface& surface() { return surface_; }
  const RasterSurface& surface() const { return surface_; }

 private:
  FormSurface(PixelBuffer picture, std::unique_ptr<TextFace> face, SurfaceLook look);

  PixelBuffer picture_;
  std::unique_ptr<TextFace> face_;
  RasterSurface surface_;
};

class FormLoop final : private DamageSink {
 public:
  // Builds the surface, opens the window and shows it with its picture.
  static Result<std::unique_ptr<FormLoop>> Open(const FormDescription& description, Resources& resources,
                                                Port& port);
  // The same, for a program's life: a failure takes the fatal path (with the window's icon, where it
  // was decoded before the failure), and the loop returned has ended.
  static std::unique_ptr<FormLoop> Start(const FormDescription& description, Resources& resources, Port& port);
  ~FormLoop() override;
  FormLoop(const FormLoop&) = delete;
  FormLoop& operator=(const FormLoop&) = delete;

  // What opening a form at this scale allocates for its pixels, in bytes: the surface and, above
  // scale 1, the window's copy of it in device pixels (the picture, decoded by the platform, is not
  // counted).
  static std::size_t PixelBytes(const FormDescription& description, int scale);

  // Handles one input. Returns the exit status once the program has ended: 0 when the window was
  // closed, 1 once an error was shown through the fatal path; nothing while it goes on.
  std::optional<int> Handle(const RawInput& input, const ClickHandler& on_click);
  // Reads and handles inputs until the program ends (again, if it had); returns its exit status.
  int Run(const ClickHandler& on_click);

  // The exit status once the program has ended.
  std::optional<int> ended() const { return ended_; }
  const RasterSurface& surface() const { return parts_->surface(); }
  RandomSource& random() { return random_; }
  DeviceScale scale() const { return scale_; }

 private:
  FormLoop(const FormDescription& description, Resources& resources, Port& port);
  // The icon, the surface, the window opened and shown.
  Status Begin(const FormDescription& description, Resources& resources);

  struct Dispatcher;

  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  Status PresentAll();
  // Repaints and shows an area of the window given in device pixels, the strip included.
  Status Expose(const Rect& device_area);
  // Sizes the surface to the window's device size at the present scale.
  Status Fit(int device_width, int device_height);
  Status RunClick(const ClickHandler& on_click);
  Status Dispatch(const RawInput& input, const ClickHandler& on_click, bool& closed);

  Port* port_;
  std::string title_;
  std::vector<IconImage> icon_;
  Colour back_colour_;
  std::unique_ptr<FormSurface> parts_;
  RandomSource random_;  // one for the program's whole life
  ClickTracker clicks_;
  // Enter and Space, while down: a held key's repeats make no further click.
  bool enter_down_ = false;
  bool space_down_ = false;
  DeviceScale scale_;
  int device_width_ = 0;  // the window's client area as the port last told it
  int device_height_ = 0;
  // Above scale 1: the surface's pixels as blocks, what the port is given. It is the window's exact
  // device size: the strip past the last whole block keeps the form's back colour.
  PixelBuffer device_;
  std::vector<Rect> device_rects_;
  std::optional<int> ended_;
};

// The program's whole life on a platform: opens the form and runs its loop. Returns the exit
// status; a start-up failure is reported like a run-time error.
int RunForm(const FormDescription& description, Resources& resources, Port& port, const ClickHandler& on_click);

}  // namespace twilk
