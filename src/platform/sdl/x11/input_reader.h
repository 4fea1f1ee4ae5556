// The window's presses, exposures and sizes on X11, read from the X events SDL passes through: they
// keep when the user pressed (SDL stamps a press when it reads it), which rectangle was exposed,
// and every size the window went through, in order with the clicks (SDL keeps only the latest).
#pragma once

#include "platform/sdl/event_translator.h"
#include "platform/sdl/x11/window.h"

namespace twilk {

class X11InputReader final : public WindowInputReader {
 public:
  // `size` is the window's as it was opened.
  X11InputReader(X11Window window, SizeInput size) : window_(window), size_(size) {}

  // The desktop's double-click time and distance where it publishes them, else the defaults.
  DoubleClickLimits DesktopDoubleClickLimits() const;

  // SDL's own buttons, exposures and sizes are left alone: the X events tell them all.
  void Read(const SDL_Event& event, bool minimised, std::deque<RawInput>& inputs) override;
  SizeInput WindowSize() const override { return size_; }

 private:
  X11Window window_;
  // The size the X events have reached (SDL's own is already that of the latest one).
  SizeInput size_;
};

}  // namespace twilk
