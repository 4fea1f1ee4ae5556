// A platform of its own for the forms loop's tests and its fuzzer: a scripted port with no window
// system at all.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "forms/form_loop.h"
#include "forms/port.h"
#include "support/fakes.h"

namespace twilk::testing {

// A platform of its own: hands the loop a queue of inputs and records what the loop asks of the
// window; its resources are a tiny picture and a fixed-cell face.
class ScriptedPort final : public Resources, public Port {
 public:
  // Every picture decodes to this: a small block of one colour at the client area's top-left.
  static constexpr int kPictureWidth = 4;
  static constexpr int kPictureHeight = 3;
  static constexpr Colour kPictureColour{0x000102};
  // What the window shows where nothing was ever presented since it last got a new framebuffer.
  static constexpr Colour kNeverPresented{0x009B5713};

  Result<PixelBuffer> DecodePicture(std::span<const std::uint8_t>) override {
    if (fail_picture) return RunError{error::kInvalidPicture, "Invalid picture"};
    return PixelBuffer::Create(kPictureWidth, kPictureHeight, kPictureColour);
  }
  Result<std::unique_ptr<TextFace>> OpenFace(const FontDescription&) override {
    if (fail_face) return RunError{error::kDeviceError, "no face"};
    return std::unique_ptr<TextFace>(new FixedCellFace);
  }
  TimeOfDayClock& Clock() override { return clock; }
  double DeviceScale() override { return device_scale; }
  Result<OpenedWindow> OpenWindow(const FormDescription&, int scale, std::span<const IconImage> icon) override {
    ++opened;
    opened_scale = scale;
    opened_icon.assign(icon.begin(), icon.end());
    return OpenedWindow{size.width, size.height, limits};
  }
  Result<RawInput> NextInput() override {
    if (inputs.empty()) return RunError{error::kDeviceError, "no more input"};
    RawInput next = inputs.front();
    inputs.pop_front();
    // A window system may hand over a new framebuffer with every size, even an unchanged one.
    if (std::holds_alternative<SizeInput>(next)) NewFramebuffer();
    return next;
  }
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override {
    presents.emplace_back(rects.begin(), rects.end());
    shown_size = {pixels.width(), pixels.height()};
    shown = std::move(PixelBuffer::Create(pixels.width(), pixels.height()).value());
    shown.Blit(pixels, 0, 0, pixels.Bounds());
    if (window.width() != pixels.width() || window.height() != pixels.height()) {
      window = std::move(PixelBuffer::Create(pixels.width(), pixels.height(), kNeverPresented).value());
    }
    for (const Rect& rect : rects) {
      if (!rect.IsEmpty() && rect.Intersect(pixels.Bounds()) != rect) ++rects_outside;
      window.Blit(pixels, 0, 0, rect);
    }
    return {};
  }
  // The window's contents are lost: only what is presented from here on shows.
  void NewFramebuffer() { window = PixelBuffer(); }
  void ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) override {
    fatal.push_back(std::string(title) + "|" + std::string(message));
    fatal_icon_images.push_back(icon.size());
  }
  void RunBegins(const RunBounds& run) override { runs.push_back({run, false, false}); }
  Status RunEnded(const RunBounds& run, bool completed) override {
    runs.back().bounds = run;
    runs.back().ended = true;
    runs.back().completed = completed;
    return fail_run_end ? Status(RunError{error::kDeviceError, "cannot end the run"}) : Status();
  }
  void SetImmediateHandler(ImmediateHandler handler) override { immediate = std::move(handler); }

  bool fail_picture = false;
  bool fail_face = false;
  SizeInput size{20, 10};
  DoubleClickLimits limits;
  CountingClock clock;
  std::deque<RawInput> inputs;
  int opened = 0;
  std::vector<std::vector<Rect>> presents;
  SizeInput shown_size;
  PixelBuffer shown;  // what the last present was given
  // What the window shows: the rectangles of every present since its last new framebuffer, over
  // kNeverPresented.
  PixelBuffer window;
  int rects_outside = 0;  // presented rectangles reaching past their buffer
  double device_scale = 1.0;
  int opened_scale = 0;
  std::vector<IconImage> opened_icon;
  std::vector<std::string> fatal;
  std::vector<std::size_t> fatal_icon_images;  // how many icon images each box was given
  struct Run {
    RunBounds bounds;
    bool ended;
    bool completed;
  };
  std::vector<Run> runs;
  bool fail_run_end = false;
  ImmediateHandler immediate;
};

}  // namespace twilk::testing
