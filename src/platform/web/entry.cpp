// The program's entry in a page. RunOnPlatform keeps the window's description and click handler
// beside the port and leaves the runtime alive: the worker's message handler then drives the forms
// loop through the functions below, one input at a time; each returns the program's exit status
// once it has ended, or -1 while it goes on.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "forms/device_scale.h"
#include "platform/platform.h"
#include "platform/web/resources.h"
#include "platform/web/port.h"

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

// The memory written ahead of the form's opening (twilk_web_warm), until the opening lets it go.
struct Warming {
  volatile std::uint8_t* block = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;  // written up to here
  bool done = false;  // the form has opened, or there is no memory to write ahead

  // Gives the memory back to the allocator; the next twilk_web_warm writes ahead again after
  // whatever was allocated meanwhile, rewriting pages already written at no cost.
  void Release() {
    std::free(const_cast<std::uint8_t*>(block));
    block = nullptr;
    at = 0;
  }
  // For good, as the form opens.
  void Finish() {
    Release();
    done = true;
  }
};

Warming& TheWarming() {
  static Warming warming;
  return warming;
}

int Handle(const RawInput& input) {
  Program& program = TheProgram();
  if (!program.ended && !program.loop) return kGoingOn;
  if (!program.ended) program.ended = program.loop->Handle(input, program.on_click);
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

// Writes, `bytes` at a time, once to as much memory as opening the form at this scale will write
// (what the loop allocates for its pixels, the first present's packed copy and the picture); the
// form's opening gives it back to the allocator, which hands it out again. A page of memory costs
// most when it is first written: the worker does this in steps while it waits for the picture and
// the font, rather than the opening paying for each page as it comes. Returns whether any is left
// to write.
EMSCRIPTEN_KEEPALIVE int twilk_web_warm(double device_scale, int bytes) {
  twilk::Warming& warming = twilk::TheWarming();
  if (warming.block == nullptr) {
    if (warming.done) return 0;
    const twilk::FormDescription& description = twilk::TheProgram().description;
    const int scale = twilk::DeviceScale::FromReported(device_scale).factor();
    // The loop's own, then the port's copy of the first present (the whole client area in device
    // pixels) and the picture (about the client area's size; its own is known once decoded).
    const std::size_t client = static_cast<std::size_t>(description.ClientWidthPixels()) *
                               static_cast<std::size_t>(description.ClientHeightPixels()) * sizeof(std::uint32_t);
    warming.size = twilk::FormLoop::PixelBytes(description, scale) +
                   client * static_cast<std::size_t>(scale) * static_cast<std::size_t>(scale) + client;
    warming.block = static_cast<volatile std::uint8_t*>(std::malloc(warming.size));
    warming.done = warming.block == nullptr;
    if (warming.block == nullptr) return 0;
  }
  constexpr std::size_t kPage = 4096;
  const std::size_t end = std::min(warming.size, warming.at + static_cast<std::size_t>(std::max(bytes, 0)));
  for (; warming.at < end; warming.at += kPage) warming.block[warming.at] = 0;
  return warming.at < warming.size;
}

// The one way the description's picture comes in, whichever decoder the worker used: memory for
// its samples at width x height (picture_samples.h), or null; then twilk_web_picture_filled, once
// they are written. The memory written ahead is given back first, for the picture to land on it;
// the writing ahead then goes on after the picture.
EMSCRIPTEN_KEEPALIVE std::uint8_t* twilk_web_picture_buffer(int width, int height) {
  twilk::TheWarming().Release();
  twilk::Program& program = twilk::TheProgram();
  return program.resources.PictureBuffer(program.description.picture.data(), program.description.picture.size(),
                                         width, height);
}

// The samples are in, of this kind (twilk::PictureSamples): the program turns them into the
// picture's pixels.
EMSCRIPTEN_KEEPALIVE void twilk_web_picture_filled(int samples) {
  twilk::TheProgram().resources.PictureFilled(samples == static_cast<int>(twilk::PictureSamples::kJpegYcc)
                                                  ? twilk::PictureSamples::kJpegYcc
                                                  : twilk::PictureSamples::kRgb);
}

// Builds the form and shows its window.
EMSCRIPTEN_KEEPALIVE int twilk_web_open() {
  twilk::TheWarming().Finish();
  twilk::Program& program = twilk::TheProgram();
  if (program.loop || program.ended) return program.ended.value_or(twilk::kGoingOn);
  program.loop = twilk::FormLoop::Start(program.description, program.resources, program.port);
  program.ended = program.loop->ended();
  return program.ended.value_or(twilk::kGoingOn);
}

// A press or release of the mouse, touch or pen (PagePointer, port.h).
EMSCRIPTEN_KEEPALIVE int twilk_web_pointer(int pressed, int primary, double time, int x, int y, int judged) {
  return twilk::Handle(twilk::PagePointer(pressed, primary, time, x, y, judged));
}

// Enter or Space on the focused canvas, each press (a held key's repeats too) and release
// (PageKey, port.h).
EMSCRIPTEN_KEEPALIVE int twilk_web_key(int key, int pressed, int with_command) {
  return twilk::Handle(twilk::PageKey(key, pressed, with_command));
}

// The press that is down will have no release: the browser took the touch over, or the canvas lost
// the keyboard's focus.
EMSCRIPTEN_KEEPALIVE int twilk_web_cancel() { return twilk::Handle(twilk::CancelInput{}); }

// Sizes in device pixels: the frame's, as the page laid it out.
EMSCRIPTEN_KEEPALIVE int twilk_web_size(int width, int height) { return twilk::Handle(twilk::SizeInput{width, height}); }

// The page's layout chose another whole scale (a zoom, another screen, a viewport of another size).
EMSCRIPTEN_KEEPALIVE int twilk_web_scale(double device_pixels_per_pixel) {
  return twilk::Handle(twilk::ScaleInput{.device_pixels_per_pixel = device_pixels_per_pixel, .size = {}});
}

}  // extern "C"
