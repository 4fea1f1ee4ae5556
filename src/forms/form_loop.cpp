// The one forms loop: set-up from the description, what each input does, the fatal path.
#include "forms/form_loop.h"

#include <cassert>
#include <cstdio>

namespace twilk {

std::string RunErrorMessage(const RunError& error) {
  return "Run-time error '" + std::to_string(error.number) + "':\n\n" + error.description;
}

int ReportFatal(Port& port, std::string_view title, const RunError& error) {
  const std::string message = RunErrorMessage(error);
  std::fprintf(stderr, "%s\n", message.c_str());
  port.ShowFatal(title, message);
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
  auto parts = FormSurface::Create(description, resources);
  if (!parts.ok()) return parts.error();
  const DeviceScale scale = DeviceScale::FromReported(port.DeviceScale());
  auto opened = port.OpenWindow(description, scale.factor());
  if (!opened.ok()) return opened.error();

  std::unique_ptr<FormLoop> loop(new FormLoop(description, resources, port, std::move(parts.value())));
  loop->clicks_ = ClickTracker(opened.value().double_click);
  loop->scale_ = scale;
  if (Status sized = loop->Fit(opened.value().width, opened.value().height); !sized.ok()) return sized.error();
  // The first present shows the window, with its picture already in it.
  if (Status shown = loop->PresentAll(); !shown.ok()) return shown.error();
  // An expose or a size runs no handler, so the port may bring it from inside its NextInput.
  port.SetImmediateHandler([raw = loop.get()](const RawInput& input) {
    assert(std::holds_alternative<ExposeInput>(input) || std::holds_alternative<SizeInput>(input) ||
           std::holds_alternative<ScaleInput>(input));
    return raw->Handle(input, ClickHandler()).has_value();
  });
  return loop;
}

FormLoop::FormLoop(const FormDescription& description, Resources& resources, Port& port,
                   std::unique_ptr<FormSurface> parts)
    : port_(&port), title_(description.title), parts_(std::move(parts)), random_(resources.Clock()) {
  parts_->surface().SetDamageSink(this);
}

FormLoop::~FormLoop() {
  port_->SetImmediateHandler({});
  parts_->surface().SetDamageSink(nullptr);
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
  const Rect all = pixels.Bounds();
  return Present(pixels, std::span<const Rect>(&all, 1));
}

Status FormLoop::Fit(int device_width, int device_height) {
  device_width_ = device_width;
  device_height_ = device_height;
  // A window a few device pixels wider than whole blocks shows whole blocks only.
  // A negative size stays negative, which the surface refuses.
  const int width = scale_.ToPixel(device_width);
  const int height = scale_.ToPixel(device_height);
  if (Status resized = parts_->surface().Resize(width, height); !resized.ok()) return resized;
  if (scale_.IsIdentity()) {
    device_ = PixelBuffer();
    return {};
  }
  auto device = PixelBuffer::Create(width * scale_.factor(), height * scale_.factor());
  if (!device.ok()) return device.error();
  device_ = std::move(device.value());
  return {};
}

std::optional<int> FormLoop::Handle(const RawInput& input, const ClickHandler& on_click) {
  // Once the program has ended, what is still queued is dropped with the window.
  if (ended_) return ended_;
  bool closed = false;
  if (Status handled = Dispatch(input, on_click, closed); !handled.ok()) {
    ended_ = ReportFatal(*port_, title_, handled.error());
  } else if (closed) {
    ended_ = 0;
  }
  return ended_;
}

Status FormLoop::Dispatch(const RawInput& input, const ClickHandler& on_click, bool& closed) {
  RasterSurface& surface = parts_->surface();
  if (const auto* pointer = std::get_if<PointerInput>(&input)) {
    // The double-click distance is the desktop's, in device pixels; where a click lands is a pixel.
    if (pointer->pressed) {
      clicks_.Press(pointer->button, pointer->time, pointer->x, pointer->y, pointer->judged);
      return {};
    }
    // The surface has the client area as of this point in the input, sizes being read in order
    // with the presses and releases (a minimised window has none), unless the port knows better.
    const Rect client = pointer->client ? Rect{0, 0, scale_.ToPixel(pointer->client->width),
                                               scale_.ToPixel(pointer->client->height)}
                                        : surface.pixels().Bounds();
    const bool inside = client.Contains(scale_.ToPixel(pointer->x), scale_.ToPixel(pointer->y));
    if (!clicks_.Release(pointer->button, inside)) return {};
    // The run holds the thread: the inputs that arrive meanwhile are read after it returns.
    return on_click(surface, random_);
  }
  if (const auto* expose = std::get_if<ExposeInput>(&input)) {
    const Rect area = scale_.ToPixels(expose->area).Intersect(surface.pixels().Bounds());
    if (area.IsEmpty()) return {};
    surface.Repaint(area);
    return Present(surface.pixels(), std::span<const Rect>(&area, 1));
  }
  if (const auto* size = std::get_if<SizeInput>(&input)) {
    if (Status resized = Fit(size->width, size->height); !resized.ok()) return resized;
    // A port may hand over a new, empty framebuffer with every size, even one that ends where it
    // was: all of it is shown again.
    return PresentAll();
  }
  if (const auto* scale = std::get_if<ScaleInput>(&input)) {
    const DeviceScale next = DeviceScale::FromReported(scale->device_pixels_per_pixel);
    if (next == scale_) return {};
    scale_ = next;
    if (Status resized = Fit(device_width_, device_height_); !resized.ok()) return resized;
    return PresentAll();
  }
  closed = true;
  return {};
}

int FormLoop::Run(const ClickHandler& on_click) {
  ended_.reset();
  while (!ended_) {
    auto input = port_->NextInput();
    if (!input.ok()) {
      ended_ = ReportFatal(*port_, title_, input.error());
      break;
    }
    Handle(input.value(), on_click);
  }
  return *ended_;
}

int RunForm(const FormDescription& description, Resources& resources, Port& port, const ClickHandler& on_click) {
  auto loop = FormLoop::Open(description, resources, port);
  if (!loop.ok()) return ReportFatal(port, description.title, loop.error());
  return loop.value()->Run(on_click);
}

}  // namespace twilk
