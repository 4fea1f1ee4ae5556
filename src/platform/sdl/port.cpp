// The window built from its description, its inputs, presenting, and the error box, on SDL2.
#include "platform/sdl/port.h"

#include <cassert>
#include <cstdlib>

#include "platform/sdl/window_class.h"

namespace twilk {
namespace {

RunError WindowError(const char* what) { return {error::kDeviceError, std::string(what) + ": " + SDL_GetError()}; }

// The window manager gets every image through X11; SDL's own call takes one, the usual 32 x 32.
const IconImage& PreferredIcon(std::span<const IconImage> images) {
  for (const IconImage& image : images) {
    if (image.width == 32 && image.height == 32) return image;
  }
  return images.front();
}

Status SetSdlIcon(SDL_Window* window, const IconImage& image) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(image.pixels.data()), image.width,
                                                            image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface == nullptr) return WindowError("Cannot prepare the window's icon");
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
  return {};
}

Uint32 WindowFlags(const FormDescription& description) {
  // Hidden until the picture is in it.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (description.border_style == BorderStyle::Sizable) flags |= SDL_WINDOW_RESIZABLE;
  if (description.window_state == WindowState::Minimised) flags |= SDL_WINDOW_MINIMIZED;
  if (description.window_state == WindowState::Maximised) flags |= SDL_WINDOW_MAXIMIZED;
  return flags;
}

}  // namespace

// SDL's video subsystem for as long as the form lives.
class SdlPort::Video {
 public:
  static Result<std::unique_ptr<Video>> Start() {
    // The OpenGL path costs milliseconds per present whatever its size; the plain framebuffer
    // uploads a small rectangle in a fraction of one. SetHint fails only where the environment
    // has the last word, which is left to the user.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Interrupt and terminate signals end the program as they do any other, even mid-run.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL asks X11 compositors to stand aside for its windows, as a full-screen game would want;
    // KWin then stops compositing the whole desktop for as long as the window is open.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL keeps the screen saver off for as long as it runs, as a game would; a window that shows a
    // picture lets the desktop blank the screen as every other window does, and is spared asking
    // the session bus to inhibit it as it opens.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL opens an X input method for every window, and Xlib's own reads the locale's whole
    // table of compose sequences (thousands of lines) to build it: most of SDL's CPU time as it
    // starts. The window takes clicks and no text, so its table is an empty file: only this
    // process reads the setting, and nothing in it composes a character.
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    TolerateWakeUpsAfterClose();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return WindowError("Cannot open the display");
    auto video = std::unique_ptr<Video>(new Video);
    // With no window system SDL falls back to drawing off screen, where nobody would see the
    // window or be able to close it; only someone who asks for that gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") &&
        (asked == nullptr || std::string_view(asked).find(driver) == std::string_view::npos)) {
      return RunError{error::kDeviceError, "Cannot open the display: no window system was found (is DISPLAY set?)"};
    }
    return video;
  }
  ~Video() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

 private:
  Video() = default;
};

SdlPort::SdlPort(FatalErrorReporter& reporter) : reporter_(&reporter) {}

SdlPort::~SdlPort() {
  // The window goes before the video subsystem that made it.
  events_.reset();
  presenter_.reset();
  window_.reset();
  video_.reset();
}

Status SdlPort::StartVideo() {
  if (video_) return {};
  auto video = Video::Start();
  if (!video.ok()) return video.error();
  video_ = std::move(video.value());
  return {};
}

double SdlPort::DeviceScale() {
  // A video subsystem that will not start says so when the window is asked for.
  if (!StartVideo().ok()) return 1.0;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::string_view(driver) != "x11") return 1.0;
  return X11DesktopDeviceScale().value_or(1.0);
}

Result<OpenedWindow> SdlPort::OpenWindow(const FormDescription& description, int scale,
                                         std::span<const IconImage> icon) {
  assert(!icon.empty());
  if (Status started = StartVideo(); !started.ok()) return started.error();

  const std::string title(description.title);
  window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 description.ClientWidthPixels() * scale, description.ClientHeightPixels() * scale,
                                 WindowFlags(description)));
  if (!window_) return WindowError("Cannot create the window");
  if (Status set = SetSdlIcon(window_.get(), PreferredIcon(icon)); !set.ok()) return set.error();

  auto x11 = X11Window::Of(window_.get());
  if (!x11.ok()) return x11.error();
  if (x11.value()) {
    if (Status set = x11.value()->SetIcons(icon, scale); !set.ok()) return set.error();
    if (Status set = x11.value()->SetClass(kWindowClass); !set.ok()) return set.error();
    if (Status set = x11.value()->KeepContentsOnResize(); !set.ok()) return set.error();
    if (Status set = x11.value()->LeavePlacementToWindowManager(); !set.ok()) return set.error();
    if (Status set = x11.value()->SizeInWholePixels(scale); !set.ok()) return set.error();
    // Button, expose and configure events come from X itself, which knows when, what and in
    // which order.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);

  presenter_.emplace(window_.get());
  events_.emplace(window_.get(), std::move(x11.value()));
  OpenedWindow opened;
  SDL_GetWindowSize(window_.get(), &opened.width, &opened.height);
  opened.double_click = events_->double_click_limits();
  return opened;
}

Result<RawInput> SdlPort::NextInput() {
  while (pending_.empty()) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) != 1) return WindowError("Cannot read the window's events");
    events_->Translate(event, pending_);
  }
  RawInput next = std::move(pending_.front());
  pending_.pop_front();
  return next;
}

Status SdlPort::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (!shown_) {
    // Hidden until now, so that it appears with its picture already in it. X11 sends an expose for
    // the newly shown window as well; other drivers may not.
    SDL_ShowWindow(window_.get());
    shown_ = true;
  }
  return presenter_->Present(pixels, rects);
}

void SdlPort::ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) {
  reporter_->Show(title, message, window_.get(), icon);
}

}  // namespace twilk
