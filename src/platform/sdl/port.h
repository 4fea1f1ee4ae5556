// SdlPort: the forms loop's window on SDL2, with Xlib for what SDL does not give (the icons, the
// window's class, the desktop's double-click settings, and the X events that keep when a button
// was pressed, which rectangle was exposed and every size in order). The picture, the text face
// and the clock are LinuxResources (src/platform/linux/resources.h).
//
// Implemented:
//   [x] DeviceScale: the desktop's scale (X11: GDK_SCALE, XSETTINGS, the resource database's
//       Xft.dpi), 1 on other video drivers
//   [x] OpenWindow: title, client size, sizable border, window state, every icon size (X11; at
//       scale s also each enlarged s times), the window's class (X11), placement left to the window
//       manager (X11), sizes in steps of s (X11), hidden until presented
//   [x] NextInput, pulled: presses and releases with the X server's time, exposed rectangles and
//       every size in order (X11; SDL's own events elsewhere), minimise as 0 x 0, close
//   [x] the desktop's double-click limits (XSETTINGS), else the defaults
//   [x] Present: rectangles uploaded to SDL's window framebuffer
//   [x] keys: SDL's key events for Enter (and the keypad's) and Space, with Ctrl, Alt or the
//       Windows key; a lost focus cancels what is held
//   [x] ShowFatal: the Xlib box (x11/message_box.h), SDL's where no X display opens
//   [ ] SetImmediateHandler: not needed, SDL has no modal loop of its own
//   [ ] ScaleInput: the desktop's scale is read once, as the window opens
#pragma once

#include <SDL.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "forms/port.h"
#include "platform/sdl/event_translator.h"
#include "platform/sdl/fatal_box.h"
#include "platform/sdl/window_presenter.h"

namespace twilk {

class SdlPort final : public Port {
 public:
  // The error box shows through `reporter`, which must outlive the port (tests record it).
  explicit SdlPort(FatalErrorReporter& reporter);
  ~SdlPort() override;

  double DeviceScale() override;
  Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale,
                                  std::span<const IconImage> icon) override;
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  void ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) override;

  // The window once opened, else null.
  SDL_Window* window() const { return window_.get(); }

 private:
  class Video;
  Status StartVideo();
  struct WindowDestroy {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  using WindowPtr = std::unique_ptr<SDL_Window, WindowDestroy>;

  FatalErrorReporter* reporter_ = nullptr;
  std::unique_ptr<Video> video_;
  WindowPtr window_;
  std::optional<WindowPresenter> presenter_;
  std::optional<EventTranslator> events_;
  std::deque<RawInput> pending_;
  bool shown_ = false;
};

}  // namespace twilk
