// SdlPort: the forms loop's port on SDL2, with Xlib for what SDL does not give (the icons, the
// window's class, the desktop's double-click settings, and the X events that keep when a button
// was pressed, which rectangle was exposed and every size in order). fontconfig and SDL_ttf give
// the text face, SDL_image the picture, CLOCK_REALTIME the time of day.
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "forms/port.h"
#include "platform/sdl/event_translator.h"
#include "platform/sdl/fatal_error.h"
#include "platform/sdl/system_clock.h"
#include "platform/sdl/window_presenter.h"

namespace twilk {

class SdlPort final : public Port {
 public:
  // The error box shows through `reporter`, which must outlive the port (tests record it).
  explicit SdlPort(FatalErrorReporter& reporter);
  // Without a window: the picture, the face and the clock, for twilk-render and the benchmarks.
  SdlPort();
  ~SdlPort() override;

  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t> encoded) override;
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription& font) override;
  TimeOfDayClock& Clock() override { return clock_; }

  Result<OpenedWindow> OpenWindow(const FormDescription& description) override;
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  void ShowFatal(std::string_view title, std::string_view message) override;

  // The window once opened, else null.
  SDL_Window* window() const { return window_.get(); }

 private:
  class Video;
  struct WindowDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  using WindowPtr = std::unique_ptr<SDL_Window, WindowDestroy>;

  FatalErrorReporter* reporter_ = nullptr;
  SystemClock clock_;
  std::unique_ptr<Video> video_;
  WindowPtr window_;
  std::optional<WindowPresenter> presenter_;
  std::optional<EventTranslator> events_;
  std::deque<RawInput> pending_;
  bool shown_ = false;
};

}  // namespace twilk
