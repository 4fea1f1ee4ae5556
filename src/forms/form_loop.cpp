// The one forms loop: set-up from the description, what each input does, the fatal path.
#include "forms/form_loop.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <variant>

namespace twilk {

std::string RunErrorMessage(const RunError& error) {
  return "Run-time error '" + std::to_string(error.number) + "':\n\n" + error.description;
}

int ReportFatal(Port& port, std::string_view title, const RunError& error, std::span<const IconImage> icon) {
  const std::string message = RunErrorMessage(error);
  std::fprintf(stderr, "%s\n", message.c_str());
  port.ShowFatal(title, message, icon);
  return 1;
}

Result<std::unique_ptr<FormSurface>> FormSurface::Create(const FormDescription& description, Resources& resources) {
  // The surface draws one-pixel lines in pixel units and keeps nothing for later repaints.
  assert(description.scale_mode == ScaleMode::Pixels);
  assert(description.draw_width == 1);
  assert(!description.auto_redraw);

  auto picture = resources.DecodePicture(description.picture);
  if (!picture.ok()) return picture.error();
  auto face = resources.OpenFace(description.font);
  if (!face.ok()) return face.error();
  return std::unique_ptr<FormSurface>(new FormSurface(std::move(picture.value()), std::move(face.value()),
                                                      {description.back_colour, description.fore_colour}));
}

FormSurface::FormSurface(PixelBuffer picture, std::unique_ptr<TextFace> face, SurfaceLook look)
    : picture_(std::move(picture)), face_(std::move(face)), surface_(picture_, *face_, look) {}

Result<std::unique_ptr<FormLoop>> FormLoop::Open(const FormDescription& description, Resources& resources,
                                                 Port& port) {
  std::unique_ptr<FormLoop> loop(new FormLoop(description, resources, port));
  if (Status begun = loop->Begin(description, resources); !begun.ok()) return begun.error();
  return loop;
}

std::unique_ptr<FormLoop> FormLoop::Start(const FormDescription& description, Resources& resources, Port& port) {
  std::unique_ptr<FormLoop> loop(new FormLoop(description, resources, port));
  if (Status begun = loop->Begin(description, resources); !begun.ok()) {
    loop->ended_ = ReportFatal(port, loop->title_, begun.error(), loop->icon_);
  }
  return loop;
}

std::size_t FormLoop::PixelBytes(const FormDescription& description, int scale) {
  const auto pixels = static_cast<std::size_t>(description.ClientWidthPixels()) *
                      static_cast<std::size_t>(description.ClientHeightPixels()) * sizeof(std::uint32_t);
  const auto blocks = static_cast<std::size_t>(scale) * static_cast<std::size_t>(scale);
  return scale > 1 ? pixels * (1 + blocks) : pixels;
}

FormLoop::FormLoop(const FormDescription& description, Resources& resources, Port& port)
    : port_(&port), title_(description.title), back_colour_(description.back_colour), random_(resources.Clock()) {}

Status FormLoop::Begin(const FormDescription& description, Resources& resources) {
  // The icon first, so that any failure after it shows in a box with the window's icon.
  auto icon = DecodeIco(description.icon);
  if (!icon.ok()) return icon.error();
  icon_ = std::move(icon.value());
  auto parts = FormSurface::Create(description, resources);
  if (!parts.ok()) return parts.error();
  parts_ = std::move(parts.value());
  parts_->surface().SetDamageSink(this);

  scale_ = DeviceScale::FromReported(port_->DeviceScale());
  auto opened = port_->OpenWindow(description, scale_.factor(), icon_);
  if (!opened.ok()) return opened.error();
  clicks_ = ClickTracker(opened.value().double_click);
  if (Status sized = Fit(opened.value().width, opened.value().height); !sized.ok()) return sized;
  // The first present shows the window, with its picture already in it.
  if (Status shown = PresentAll(); !shown.ok()) return shown;
  // An expose or a size runs no handler, so the port may bring it from inside its NextInput.
  port_->SetImmediateHandler([this](const RawInput& input) {
    assert(std::holds_alternative<ExposeInput>(input) || std::holds_alternative<SizeInput>(input) ||
           std::holds_alternative<ScaleInput>(input));
    return Handle(input, ClickHandler()).has_value();
  });
  return {};
}

FormLoop::~FormLoop() {
  port_->SetImmediateHandler({});
  if (parts_) parts_->surface().SetDamageSink(nullptr);
}

Status FormLoop::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (scale_.IsIdentity()) return port_->Present(pixels, rects);
  device_rects_.clear();
  for (const Rect& rect : rects) {
    scale_.Enlarge(pixels, rect, device_);
    device_rects_.push_back(scale_.ToDevice(rect.Intersect(pixels.Bounds())));
  }
  return port_->Present(device_, device_rects_);
}

Status FormLoop::PresentAll() {
  const PixelBuffer& pixels = parts_->surface().pixels();
  if (scale_.IsIdentity()) {
    const Rect all = pixels.Bounds();
    return port_->Present(pixels, std::span<const Rect>(&all, 1));
  }
  scale_.Enlarge(pixels, pixels.Bounds(), device_);
  const Rect all = device_.Bounds();
  return port_->Present(device_, std::span<const Rect>(&all, 1));
}

Status FormLoop::Expose(const Rect& device_area) {
  RasterSurface& surface = parts_->surface();
  const Rect window{0, 0, device_width_, device_height_};
  const Rect area = device_area.Intersect(window);
  if (area.IsEmpty()) return {};
  const Rect pixels = scale_.ToPixels(area).Intersect(surface.pixels().Bounds());
  if (!pixels.IsEmpty()) surface.Repaint(pixels);
  if (scale_.IsIdentity()) return port_->Present(surface.pixels(), std::span<const Rect>(&pixels, 1));
  // The strip past the last whole block holds the back colour already: only the blocks change.
  Rect shown = area;
  if (!pixels.IsEmpty()) {
    scale_.Enlarge(surface.pixels(), pixels, device_);
    shown = shown.Union(scale_.ToDevice(pixels));
  }
  return port_->Present(device_, std::span<const Rect>(&shown, 1));
}

Status FormLoop::Fit(int device_width, int device_height) {
  device_width_ = device_width;
  device_height_ = device_height;
  // A window a few device pixels wider than whole blocks shows whole blocks and a strip of the
  // back colour. A negative size stays negative, which the surface refuses.
  const int width = scale_.ToPixel(device_width);
  const int height = scale_.ToPixel(device_height);
  if (Status resized = parts_->surface().Resize(width, height); !resized.ok()) return resized;
  if (scale_.IsIdentity()) {
    device_ = PixelBuffer();
    return {};
  }
  auto device = PixelBuffer::Create(device_width, device_height, back_colour_);
  if (!device.ok()) return device.error();
  device_ = std::move(device.value());
  return {};
}

std::optional<int> FormLoop::Handle(const RawInput& input, const ClickHandler& on_click) {
  // Once the program has ended, what is still queued is dropped with the window.
  if (ended_) return ended_;
  bool closed = false;
  if (Status handled = Dispatch(input, on_click, closed); !handled.ok()) {
    ended_ = ReportFatal(*port_, title_, handled.error(), icon_);
  } else if (closed) {
    ended_ = 0;
  }
  return ended_;
}

Status FormLoop::RunClick(const ClickHandler& on_click) {
  RasterSurface& surface = parts_->surface();
  RunBounds run{surface.pixels().width(), surface.pixels().height(), 0};
  const std::uint64_t reads_before = random_.reseeds();
  port_->RunBegins(run);
  // The run holds the thread: the inputs that arrive meanwhile are read after it returns.
  const Status ran = on_click(surface, random_);
  run.clock_reads = random_.reseeds() - reads_before;
  const Status ended = port_->RunEnded(run, ran.ok());
  return ran.ok() ? ended : ran;
}

// What each input does. A visit with one overload per kind: an input kind added to RawInput and not
// handled here does not compile.
struct FormLoop::Dispatcher {
  FormLoop& loop;
  const ClickHandler& on_click;
  bool& closed;

  Status operator()(const PointerInput& pointer) const {
    const DeviceScale& scale = loop.scale_;
    // The double-click distance is the desktop's, in device pixels; where a click lands is a pixel.
    if (pointer.pressed) {
      loop.clicks_.Press(pointer.button, pointer.time, pointer.x, pointer.y, pointer.judged);
      return {};
    }
    // The surface has the client area as of this point in the input, sizes being read in order
    // with the presses and releases (a minimised window has none), unless the port knows better.
    const Rect client = pointer.client ? Rect{0, 0, scale.ToPixel(pointer.client->width),
                                              scale.ToPixel(pointer.client->height)}
                                       : loop.parts_->surface().pixels().Bounds();
    const bool inside = client.Contains(scale.ToPixel(pointer.x), scale.ToPixel(pointer.y));
    if (!loop.clicks_.Release(pointer.button, inside)) return {};
    return loop.RunClick(on_click);
  }
  Status operator()(const KeyInput& key) const {
    bool* down = key.key == Key::Enter ? &loop.enter_down_ : key.key == Key::Space ? &loop.space_down_ : nullptr;
    if (down == nullptr) return {};
    if (!key.pressed) {
      *down = false;
      return {};
    }
    // A key held down repeats its press: only the first is a click.
    if (*down) return {};
    *down = true;
    // With Ctrl, Alt or Meta the key is a shortcut of the desktop's, not a click.
    if (key.with_command) return {};
    // A click in the middle of the client area, which a minimised window does not have.
    if (loop.parts_->surface().pixels().Bounds().IsEmpty()) return {};
    return loop.RunClick(on_click);
  }
  Status operator()(const CancelInput&) const {
    loop.clicks_.Cancel();
    loop.enter_down_ = false;
    loop.space_down_ = false;
    return {};
  }
  Status operator()(const ExposeInput& expose) const { return loop.Expose(expose.area); }
  Status operator()(const SizeInput& size) const {
    if (Status resized = loop.Fit(size.width, size.height); !resized.ok()) return resized;
    // A port may hand over a new, empty framebuffer with every size, even one that ends where it
    // was: all of it is shown again.
    return loop.PresentAll();
  }
  Status operator()(const ScaleInput& scale) const {
    const DeviceScale next = DeviceScale::FromReported(scale.device_pixels_per_pixel);
    if (next == loop.scale_) return scale.size ? (*this)(*scale.size) : Status{};
    loop.scale_ = next;
    const SizeInput size = scale.size.value_or(SizeInput{loop.device_width_, loop.device_height_});
    if (Status resized = loop.Fit(size.width, size.height); !resized.ok()) return resized;
    return loop.PresentAll();
  }
  Status operator()(const CloseInput&) const {
    closed = true;
    return {};
  }
};

Status FormLoop::Dispatch(const RawInput& input, const ClickHandler& on_click, bool& closed) {
  return std::visit(Dispatcher{*this, on_click, closed}, input);
}

int FormLoop::Run(const ClickHandler& on_click) {
  ended_.reset();
  while (!ended_) {
    auto input = port_->NextInput();
    if (!input.ok()) {
      ended_ = ReportFatal(*port_, title_, input.error(), icon_);
      break;
    }
    Handle(input.value(), on_click);
  }
  return *ended_;
}

int RunForm(const FormDescription& description, Resources& resources, Port& port, const ClickHandler& on_click) {
  auto loop = FormLoop::Start(description, resources, port);
  if (auto ended = loop->ended()) return *ended;
  return loop->Run(on_click);
}

}  // namespace twilk
