// The box that shows the fatal-error message: the program's own on X11, SDL's elsewhere.
#include "platform/sdl/fatal_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl/window_class.h"
#include "platform/sdl/x11/message_box.h"
#include "platform/sdl/x11/window.h"

namespace twilk {
namespace {

// The X window the box belongs to, or 0 when there is none on X11 (the box is shown all the same).
unsigned long TransientFor(SDL_Window* parent) {
  if (parent == nullptr) return 0;
  const Result<std::optional<X11Window>> x11 = X11Window::Of(parent);
  return x11.ok() && x11.value() ? x11.value()->id() : 0;
}

}  // namespace

void MessageBoxReporter::Show(std::string_view title, std::string_view message, SDL_Window* parent,
                              std::span<const IconImage> icon) {
  // SDL's box on X11 needs a helper program (zenity) or X fonts beyond the built-in ones, either
  // of which a fresh machine may lack; the program's own needs neither.
  const X11MessageBox x11_box{title, message, kWindowClass, TransientFor(parent), icon};
  if (ShowX11MessageBox(x11_box) == X11BoxOutcome::Dismissed) return;
  const std::string title_text(title);
  const std::string message_text(message);
  const SDL_MessageBoxButtonData ok = {
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR, parent, title_text.c_str(), message_text.c_str(), 1, &ok, nullptr};
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "twilk: cannot show the error message box: %s\n", SDL_GetError());
  }
}

}  // namespace twilk
