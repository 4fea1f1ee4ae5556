// WebPort: the forms loop's window in a browser. The program lives in a Web Worker; the page's
// main thread owns the visible canvas. The worker cannot wait for input, so the port is driven
// from outside: the worker's message handler hands each input to FormLoop::Handle (entry.cpp),
// and a run holds the worker until it returns, leaving later messages queued in order. The
// picture, the text face and the clock are WebResources (resources.h).
//
// Implemented:
//   [x] DeviceScale: the whole scale the page's layout chose for its screen, as it last told the
//       worker
//   [x] OpenWindow: the title (the page's), the client size in device pixels (the frame's)
//   [x] inputs, pushed (entry.cpp): presses and releases of the mouse, touch and pen, with the
//       browser's double-click judgement for the mouse; Enter and Space on the focused canvas,
//       each press, repeat and release; a cancel where the browser took a touch over or the
//       canvas lost the focus; sizes in device pixels from the frame's resize handle or the
//       page's layout; a new whole scale
//   [ ] NextInput: the page hands inputs over; a worker cannot wait for them
//   [ ] exposes and close: the canvas keeps its pixels, and a page is not closed by the program
//   [x] Present: rectangles posted to the page, drawn on its canvas as they come; the canvas's
//       backing store is the buffer handed over, one device pixel per buffer pixel. During a run,
//       what is presented within one frame of the display goes in one message
//   [x] ShowFatal: the page's dialog; the worker does not wait for it
//   [x] RunBegins, RunEnded: the run's presents gathered by frames of the display; the page told
//       of its start and end, with its clock reads
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "forms/port.h"

namespace twilk {

class WebPort final : public Port {
 public:
  // `now` gives milliseconds for the frame of the display a run's presents are gathered in
  // (emscripten_get_now unless a test says otherwise).
  explicit WebPort(double (*now)() = nullptr);

  double DeviceScale() override;
  Result<OpenedWindow> OpenWindow(const FormDescription& description, int scale,
                                  std::span<const IconImage> icon) override;
  // Inputs are pushed to the loop; asking for one is a mistake.
  Result<RawInput> NextInput() override;
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects) override;
  // Posts the message to the page, whose dialog the user dismisses; the worker does not wait.
  void ShowFatal(std::string_view title, std::string_view message, std::span<const IconImage> icon) override;

  // A run presents every few milliseconds from one long task of the worker's. From its beginning to
  // its end, what is presented within one frame of the display (1/60 s) is posted to the page
  // together, from the buffer as it is then: the page could show no more of it, and each message
  // costs the run's thread as much as a few thousand clock reads. Its end posts whatever still
  // waits, before the worker takes its next message. The page is told of both, the end with the
  // clock reads the run made and what presenting took, for its status and its benchmark.
  void RunBegins(const RunBounds& run) override;
  Status RunEnded(const RunBounds& run, bool completed) override;

 private:
  // What presenting took since the run began.
  struct Presented {
    double milliseconds = 0;
    std::uint64_t pixels = 0;
  };

  // Packs the rectangles waiting, within the buffer, and posts them to the page.
  Status Post();

  // The size of the buffer the page's canvas holds, told to the page when a present changes it.
  int canvas_width_ = 0;
  int canvas_height_ = 0;
  Presented presented_;
  double (*now_)();
  bool running_ = false;
  // When the last message went, by `now_`; long before anything at first.
  double last_post_ = -std::numeric_limits<double>::infinity();
  // The rectangles presented and not yet posted, and the buffer they were presented from (the
  // same object throughout a run; nothing waits outside one).
  std::vector<Rect> waiting_;
  const PixelBuffer* waiting_pixels_ = nullptr;
  // The rectangles of one message, packed one after the other as the canvas takes them (RGBA).
  std::vector<std::uint32_t> packed_;
  std::vector<Rect> shown_;  // the message's rectangles, each within the buffer
};

// The page's inputs as the worker hands them over (entry.cpp's exported functions take them as
// numbers), as the loop's raw inputs. A pointer: pressed, the primary button, the event's time in
// milliseconds (wrapping as the desktop's 32-bit event clock does), its place in device pixels and
// the browser's judgement of a mouse's double-click (0 none: the loop judges, as for touch and
// pen; 1 a first press; 2 the second of a double-click). A key: 0 Enter, 1 Space, 2 another.
PointerInput PagePointer(int pressed, int primary, double time, int x, int y, int judged);
KeyInput PageKey(int key, int pressed, int with_command);

}  // namespace twilk
