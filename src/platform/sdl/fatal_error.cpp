// The box that shows the fatal-error message: the program's own on X11, SDL's elsewhere.
//
// SDL_syswm.h brings in Xlib, whose Status macro clashes with the program's: it is included first
// and the macro dropped.
#include <SDL.h>
#include <SDL_syswm.h>
#undef Status

#include "platform/sdl/fatal_error.h"

#include <cstdio>

#include "platform/sdl/window_class.h"
#include "platform/sdl/x11/message_box.h"

namespace twilk {
namespace {

unsigned long X11WindowOf(SDL_Window* window) {
  if (window == nullptr) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

}  // namespace

void MessageBoxReporter::Show(std::string_view title, std::string_view message, SDL_Window* parent) {
  // SDL's box on X11 needs a helper program (zenity) or X fonts beyond the built-in ones, either
  // of which a fresh machine may lack; the program's own needs neither.
  if (ShowX11MessageBox({title, message, kWindowClass, X11WindowOf(parent)}) == X11BoxOutcome::Dismissed) return;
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
