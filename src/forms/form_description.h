// FormDescription: a window stored as data, read once at start by the forms runtime. Sizes are in
// twips as the description stores them; the runtime turns them into pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "surface/colour.h"
#include "surface/text_face.h"

namespace twilk {

inline constexpr int kTwipsPerPixel = 15;  // at 96 dots per inch
inline constexpr int kTwipsPerInch = 1440;

enum class ScaleMode { Twips = 1, Pixels = 3 };
enum class BorderStyle { FixedDialog, Sizable };
enum class StartPosition { Manual, WindowsDefault };
enum class WindowState { Normal, Minimised, Maximised };

struct FormDescription {
  std::string_view name;
  std::string_view title;
  int client_width_twips = 0;
  int client_height_twips = 0;
  int left_twips = 0;  // design-time position; the window system places the window
  int top_twips = 0;
  StartPosition start_position = StartPosition::WindowsDefault;
  BorderStyle border_style = BorderStyle::Sizable;
  bool control_box = true;
  bool min_button = true;
  bool max_button = true;
  WindowState window_state = WindowState::Normal;
  ScaleMode scale_mode = ScaleMode::Twips;
  FontDescription font;
  Colour back_colour = kWhite;
  Colour fore_colour = kBlack;
  int draw_width = 1;  // pen width in pixels
  bool auto_redraw = false;
  std::span<const std::uint8_t> picture;  // an encoded image drawn unscaled at the top-left
  std::span<const std::uint8_t> icon;     // a Windows .ico file

  constexpr int ClientWidthPixels() const { return client_width_twips / kTwipsPerPixel; }
  constexpr int ClientHeightPixels() const { return client_height_twips / kTwipsPerPixel; }
};

}  // namespace twilk
