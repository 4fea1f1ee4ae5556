// twilk in a page: VESTRAN on the forms loop, inside the page's worker. The worker calls these
// functions from its message handler, one input at a time; each returns the program's exit status
// once it has ended, or -1 while it goes on.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "animation/on_click.h"
#include "app/vestran.h"
#include "forms/form_loop.h"
#include "platform/web/web_port.h"

extern "C" {
// Tells the page a run started (cycles < 0) or ended, for its status and its benchmark.
void twilk_js_run(int width, int height, int cycles, int last_radius, double clock_reads);
}

namespace {

constexpr int kGoingOn = -1;

struct Program {
  twilk::FormDescription description = twilk::VestranDescription();
  twilk::WebPort port;
  std::unique_ptr<twilk::FormLoop> loop;
  std::optional<int> ended;
};

Program& TheProgram() {
  static Program program;
  return program;
}

twilk::Status Run(twilk::DrawingSurface& surface, twilk::RandomSource& random) {
  const twilk::PixelBuffer& pixels = TheProgram().loop->surface().pixels();
  const std::uint64_t reads_before = random.reseeds();
  twilk_js_run(pixels.width(), pixels.height(), -1, 0, 0);
  auto run = twilk::OnClick(surface, random);
  const auto reads = static_cast<double>(random.reseeds() - reads_before);
  if (run.ok()) twilk_js_run(pixels.width(), pixels.height(), run.value().cycles, run.value().last_radius, reads);
  return run.status();
}

int Handle(const twilk::RawInput& input) {
  Program& program = TheProgram();
  if (!program.ended && !program.loop) return kGoingOn;
  if (!program.ended) program.ended = program.loop->Handle(input, Run);
  return program.ended.value_or(kGoingOn);
}

}  // namespace

extern "C" {

// The picture the description carries: the worker decodes it before the window opens. A page
// that asks for a broken picture gets the first bytes only, which no decoder takes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* twilk_web_picture(int broken) {
  twilk::FormDescription& description = TheProgram().description;
  if (broken && description.picture.size() > 64) description.picture = description.picture.first(64);
  return description.picture.data();
}

EMSCRIPTEN_KEEPALIVE int twilk_web_picture_length() {
  return static_cast<int>(TheProgram().description.picture.size());
}

// Builds the form and shows its window.
EMSCRIPTEN_KEEPALIVE int twilk_web_open() {
  Program& program = TheProgram();
  if (program.loop || program.ended) return program.ended.value_or(kGoingOn);
  auto loop = twilk::FormLoop::Open(program.description, program.port);
  if (!loop.ok()) {
    // Reported as the loop reports a failure once it runs.
    const std::string message = twilk::RunErrorMessage(loop.error());
    std::fprintf(stderr, "%s\n", message.c_str());
    program.port.ShowFatal(program.description.title, message);
    program.ended = 1;
    return 1;
  }
  program.loop = std::move(loop.value());
  return kGoingOn;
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
  return Handle(pointer);
}

EMSCRIPTEN_KEEPALIVE int twilk_web_size(int width, int height) {
  return Handle(twilk::SizeInput{width, height});
}

// The benchmark's baseline: this many bare reads of the clock a run reseeds from.
EMSCRIPTEN_KEEPALIVE double twilk_web_clock_reads(double count) {
  twilk::WebClock clock;
  twilk::ClockReading reading;
  std::int64_t sum = 0;
  for (double i = 0; i < count; ++i) {
    clock.Read(reading);
    sum += reading.count;
  }
  return static_cast<double>(sum);
}

}  // extern "C"
