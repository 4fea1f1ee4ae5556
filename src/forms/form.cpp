// Building the window from its description, and the event loop.
#include "forms/form.h"

#include <cassert>
#include <cstdio>

#include "adapters/sdl_picture.h"
#include "adapters/ttf_text_face.h"
#include "forms/ico_decoder.h"
#include "forms/window_class.h"

namespace twilk {
namespace {

RunError WindowError(const char* what) { return {error::kDeviceError, std::string(what) + ": " + SDL_GetError()}; }

// The window manager gets every image through X11; SDL's own call takes one, the usual 32 x 32.
const IconImage& PreferredIcon(const std::vector<IconImage>& images) {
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
class Form::Video {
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

Result<std::unique_ptr<Form>> Form::Create(const FormDescription& description) {
  // The surface draws one-pixel lines in pixel units and keeps nothing for later repaints.
  assert(description.scale_mode == ScaleMode::Pixels);
  assert(description.draw_width == 1);
  assert(!description.auto_redraw);
  assert(!description.icon.empty());

  auto video = Video::Start();
  if (!video.ok()) return video.error();
  auto picture = DecodePicture(description.picture);
  if (!picture.ok()) return picture.error();
  auto icons = DecodeIco(description.icon);
  if (!icons.ok()) return icons.error();
  auto face = TtfTextFace::Open(description.font);
  if (!face.ok()) return face.error();

  const std::string title(description.title);
  WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    description.ClientWidthPixels(), description.ClientHeightPixels(),
                                    WindowFlags(description)));
  if (!window) return WindowError("Cannot create the window");
  if (Status set = SetSdlIcon(window.get(), PreferredIcon(icons.value())); !set.ok()) return set.error();

  auto x11 = X11Window::Of(window.get());
  if (!x11.ok()) return x11.error();
  if (x11.value()) {
    if (Status set = x11.value()->SetIcons(icons.value()); !set.ok()) return set.error();
    if (Status set = x11.value()->SetClass(kWindowClass); !set.ok()) return set.error();
    if (Status set = x11.value()->KeepContentsOnResize(); !set.ok()) return set.error();
    if (Status set = x11.value()->LeavePlacementToWindowManager(); !set.ok()) return set.error();
    // Button and expose events come from X itself, which knows when and what.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);

  std::unique_ptr<Form> form(new Form(std::move(video.value()), title, std::move(picture.value()),
                                      std::move(face.value()), {description.back_colour, description.fore_colour},
                                      std::move(window), std::move(x11.value())));
  if (Status shown = form->Show(); !shown.ok()) return shown.error();
  return form;
}

Form::Form(std::unique_ptr<Video> video, std::string title, PixelBuffer picture, std::unique_ptr<TextFace> face,
           SurfaceLook look, WindowPtr window, std::optional<X11Window> x11)
    : video_(std::move(video)),
      title_(std::move(title)),
      picture_(std::move(picture)),
      face_(std::move(face)),
      window_(std::move(window)),
      surface_(picture_, *face_, look),
      presenter_(window_.get(), surface_),
      events_(window_.get(), std::move(x11)) {
  surface_.SetDamageSink(&presenter_);
}

Form::~Form() = default;

Status Form::Show() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  if (Status sized = surface_.Resize(width, height); !sized.ok()) return sized;
  SDL_ShowWindow(window_.get());
  // X11 sends an expose for the newly shown window as well; other drivers may not.
  return presenter_.PresentAll();
}

int Form::Run(const ClickHandler& on_click, FatalErrorReporter& reporter) {
  for (;;) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) != 1) return Fail(WindowError("Cannot read the window's events"), reporter);
    const std::optional<FormEvent> translated = events_.Translate(event, surface_.pixels().Bounds());
    if (!translated) continue;
    // Whatever is still queued behind a close is dropped with the window.
    if (std::holds_alternative<CloseEvent>(*translated)) return 0;
    if (Status handled = Handle(*translated, on_click); !handled.ok()) return Fail(handled.error(), reporter);
  }
}

Status Form::Handle(const FormEvent& event, const ClickHandler& on_click) {
  if (std::holds_alternative<ClickEvent>(event)) {
    // The run holds the thread: the events that arrive meanwhile are read after it returns.
    return on_click(surface_, random_);
  }
  if (const auto* repaint = std::get_if<RepaintEvent>(&event)) {
    surface_.Repaint(repaint->area);
    return presenter_.Present(std::span<const Rect>(&repaint->area, 1));
  }
  const auto& resize = std::get<ResizeEvent>(event);
  // Every size event comes with a new, empty framebuffer, even when the size ends up where it was:
  // all of it is shown again. SDL has read the later sizes already, so its framebuffer may be of
  // one of those; the presenter shows what the two have in common, and the last of the size events
  // shows all of it.
  if (Status resized = surface_.Resize(resize.width, resize.height); !resized.ok()) return resized;
  return presenter_.PresentAll();
}

int Form::Fail(const RunError& error, FatalErrorReporter& reporter) {
  const std::string message = RunErrorMessage(error);
  std::fprintf(stderr, "%s\n", message.c_str());
  reporter.Show(title_, message, window_.get());
  return 1;
}

int RunForm(const FormDescription& description, const ClickHandler& on_click) {
  MessageBoxReporter reporter;
  return RunForm(description, on_click, reporter);
}

int RunForm(const FormDescription& description, const ClickHandler& on_click, FatalErrorReporter& reporter) {
  int status = 1;
  {
    auto form = Form::Create(description);
    if (form.ok()) {
      status = form.value()->Run(on_click, reporter);
    } else {
      const std::string message = RunErrorMessage(form.error());
      std::fprintf(stderr, "%s\n", message.c_str());
      reporter.Show(description.title, message, nullptr);
    }
  }
  SDL_Quit();
  return status;
}

}  // namespace twilk
