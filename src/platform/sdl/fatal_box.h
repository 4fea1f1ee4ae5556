// The box that shows the fatal-error path's message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "forms/ico_decoder.h"

struct SDL_Window;

namespace twilk {

class FatalErrorReporter {
 public:
  virtual ~FatalErrorReporter() = default;
  // Shows the message over `parent` (which may be null), with the window's icon where the box can
  // carry one, and returns once it is dismissed.
  virtual void Show(std::string_view title, std::string_view message, SDL_Window* parent,
                    std::span<const IconImage> icon) = 0;
};

// A message box with one OK button, which Return and Escape both press, as does the window
// manager's close button: drawn with Xlib wherever an X display opens, SDL's elsewhere. Where no
// box can be shown (no display), it says why on stderr and returns at once.
class MessageBoxReporter final : public FatalErrorReporter {
 public:
  void Show(std::string_view title, std::string_view message, SDL_Window* parent,
            std::span<const IconImage> icon) override;
};

}  // namespace twilk
