/*
 * Builds the window's fixed description: client size and position in twips, window styles, pixel
 * scale, font, colours, and the picture and icon embedded in the program.
 */
#include "app/vestran.h"

#include "twilk/assets.h"

namespace twilk {

FormDescription VestranDescription() {
  FormDescription form;
  form.name = "VESTRAN";
  form.title = "VESTRAN TWILK";
  // At 96 dpi, 15 twips a pixel, these make the 1016 by 741 client area twilk-render uses by
  // default.
  form.client_width_twips = 15240;
  form.client_height_twips = 11115;
  form.left_twips = 60;
  form.top_twips = 345;
  form.start_position = StartPosition::WindowsDefault;
  form.border_style = BorderStyle::Sizable;
  form.window_state = WindowState::Normal;
  form.scale_mode = ScaleMode::Pixels;
  form.font = FontDescription{.family = "MS Sans Serif", .points = 13.5, .weight = 400};
  form.back_colour = kYellow;
  form.fore_colour = kDarkBlue;
  form.draw_width = 1;
  form.auto_redraw = false;
  form.picture = assets::PictureJpeg();
  form.icon = assets::IconIco();
  return form;
}

}  // namespace twilk
