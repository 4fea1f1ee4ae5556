// The program's life in a page. RunOnPlatform keeps the window's description and click handler and
// leaves the runtime alive: the worker's message handler then drives the forms loop through the
// functions below, one input at a time; each returns the program's exit status once it has ended,
// or -1 while it goes on.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "platform/web/resources.h"
#include "platform/web/port.h"

extern "C" {
// Tells the page a run started (ended 0) or ended (ended 1, with the clock reads it made and what
// presenting took), for its status and its benchmark.
void twilk_js_run(int width, int height, int ended, double clock_reads, double present_milliseconds,
                  double presented_pixels);
}

namespace twilk {
namespace {

constexpr int kGoingOn = -1;

struct Program {
  FormDescription description;
  ClickHandler on_click;
  WebResources resources;
  WebPort port;
  std::unique_ptr<FormLoop> loop;
  std::optional<int> ended;
};

Program& TheProgram() {
  static Program program;
  return program;
}

// The click handler, with the page told when a run starts and ends.
Status Run(DrawingSurface& surface, RandomSource& random) {
  Program& program = TheProgram();
  const PixelBuffer& pixels = program.loop->surface().pixels();
  const int width = pixels.width();
  const int height = pixels.height();
  const std::uint64_t reads_before = random.reseeds();
  program.port.ResetPresented();
  twilk_js_run(width, height, 0, 0, 0, 0);
  const Status status = program.on_click(surface, random);
  if (status.ok()) {
    const WebPort::Presented& presented = program.port.presented();
    twilk_js_run(width, height, 1, static_cast<double>(random.reseeds() - reads_before), presented.milliseconds,
                 static_cast<double>(presented.pixels));
  }
  return status;
}

int Handle(const RawInput& input) {
  Program& program = TheProgram();
  if (!program.ended && !program.loop) return kGoingOn;
  if (!program.ended) program.ended = program.loop->Handle(input, Run);
  return program.ended.value_or(kGoingOn);
}

}  // namespace

int RunOnPlatform(const FormDescription& description, const ClickHandler& on_click) {
  Program& program = TheProgram();
  program.description = description;
  program.on_click = on_click;
  // main ends here without ending the program: it lives on in the worker's message handler.
  emscripten_exit_with_live_runtime();
  return 0;
}

}  // namespace twilk

extern "C" {

// The picture the description carries: the worker decodes it before the window opens.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* twilk_web_picture() { return twilk::TheProgram().description.picture.data(); }

EMSCRIPTEN_KEEPALIVE int twilk_web_picture_length() {
  return static_cast<int>(twilk::TheProgram().description.picture.size());
}

// Builds the form and shows its window.
EMSCRIPTEN_KEEPALIVE int twilk_web_open() {
  twilk::Program& program = twilk::TheProgram();
  if (program.loop || program.ended) return program.ended.value_or(twilk::kGoingOn);
  auto loop = twilk::FormLoop::Open(program.description, program.resources, program.port);
  if (!loop.ok()) {
    program.ended = twilk::ReportFatal(program.port, program.description.title, loop.error());
    return *program.ended;
  }
  program.loop = std::move(loop.value());
  return twilk::kGoingOn;
}

// judged: 0 the loop judges, 1 the browser says a first press, 2 the second of a double-click.
EMSCRIPTEN_KEEPALIVE int twilk_web_pointer(int pressed, int primary, double time, int x, int y, int judged) {
  twilk::PointerInput pointer;
  pointer.pressed = pressed != 0;
  pointer.button = primary ? twilk::PointerButton::Primary : twilk::PointerButton::Other;
  // The event clock in whole milliseconds, wrapping as the desktop's does.
  pointer.time = static_cast<std::uint32_t>(static_cast<std::uint64_t>(time));
  pointer.x = x;
  pointer.y = y;
  pointer.judged = judged == 2   ? twilk::DoubleClickJudgement::Second
                   : judged == 1 ? twilk::DoubleClickJudgement::First
                                 : twilk::DoubleClickJudgement::ByTimeAndDistance;
  return twilk::Handle(pointer);
}

// Sizes in device pixels: the frame's, or the viewport's where the window is maximised.
EMSCRIPTEN_KEEPALIVE int twilk_web_size(int width, int height) { return twilk::Handle(twilk::SizeInput{width, height}); }

// The page's devicePixelRatio changed (a zoom, another screen).
EMSCRIPTEN_KEEPALIVE int twilk_web_scale(double device_pixels_per_pixel) {
  return twilk::Handle(twilk::ScaleInput{device_pixels_per_pixel});
}

}  // extern "C"
