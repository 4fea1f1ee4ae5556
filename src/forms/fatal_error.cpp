// The fatal-error message and SDL's message box.
#include "forms/fatal_error.h"

#include <SDL.h>

#include <cstdio>

namespace twilk {

// Example: number 5 with description "Disk full" gives "Run-time error '5':" then a blank line,
// then "Disk full".
std::string RunErrorMessage(const RunError& error) {
  return "Run-time error '" + std::to_string(error.number) + "':\n\n" + error.description;
}

void MessageBoxReporter::Show(std::string_view title, std::string_view message, SDL_Window* parent) {
  // SDL needs NUL-terminated strings, which a string_view does not promise.
  const std::string title_text(title);
  const std::string message_text(message);
  // The one button answers both Return and Escape.
  const SDL_MessageBoxButtonData ok = {
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR, parent, title_text.c_str(), message_text.c_str(), 1, &ok, nullptr};
  int pressed = -1;
  // Which button was pressed is not used, and a box that cannot be shown leaves only the line on
  // stderr.
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "twilk: cannot show the error message box: %s\n", SDL_GetError());
  }
}

}  // namespace twilk
