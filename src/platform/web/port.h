// WebPort: the forms loop's window in a browser. The program lives in a Web Worker; the page's
// main thread owns the visible canvas. The worker cannot wait for input, so the port is driven
// from outside: the worker's message handler hands each input to FormLoop::Handle (entry.cpp),
// and a run holds the worker until it returns, leaving later messages queued in order. The
// picture, the text face and the clock are WebResources (resources.h).
//
// Implemented:
//   [x] DeviceScale: the page's devicePixelRatio, as the page last told the worker
//   [x] OpenWindow: the title (the page's), the client size in device pixels (the frame's)
//   [x] inputs, pushed (entry.cpp): presses and releases of the mouse, touch, pen and keyboard
//       (Enter or Space on the focused canvas is a click in the middle), with the browser's
//       double-click judgement for the mouse; sizes in device pixels from the frame's resize
//       handle or the viewport a maximised window fills; a new devicePixelRatio
//   [ ] NextInput: the page hands inputs over; a worker cannot wait for them
//   [ ] exposes and close: the canvas keeps its pixels, and a page is not closed by the program
//   [x] Present: rectangles posted to the page, drawn on its canvas as they come; the canvas's
//       backing store is the buffer handed over, one device pixel per buffer pixel
//   [x] ShowFatal: the page's dialog; the worker does not wait for it
#pragma once

#include <cstdint>
#include <vector>

#include "forms/port.h"

namespace twilk {

class WebPort final : public Port {
 public:
  double DeviceScale() override;
  Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale) override;
  // Inputs are pushed to the loop; asking for one is a mistake.
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  // Posts the message to the page, whose dialog the user dismisses; the worker does not wait.
  void ShowFatal(std::string_view title, std::string_view message) override;

  // What presenting took since the last reset, for the run's report to the page.
  struct Presented {
    double milliseconds = 0;
    std::uint64_t pixels = 0;
  };
  const Presented& presented() const { return presented_; }
  void ResetPresented() { presented_ = {}; }

 private:
  // The size of the buffer the page's canvas holds, told to the page when a present changes it.
  int canvas_width_ = 0;
  int canvas_height_ = 0;
  Presented presented_;
  // The rectangles of one present, packed one after the other as the canvas takes them (RGBA).
  std::vector<std::uint32_t> packed_;
  std::vector<Rect> shown_;  // the present's rectangles that are not empty
};

}  // namespace twilk
