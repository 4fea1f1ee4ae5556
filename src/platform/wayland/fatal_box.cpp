// The fatal-error box on Wayland, laid out as the X11 box is and drawn with the bitmap font.
#include "platform/wayland/fatal_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "forms/device_scale.h"
#include "platform/linux/message_box_layout.h"
#include "platform/wayland/bitmap_font.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/shm_buffers.h"

namespace twilk {
namespace {

// Each of the font's dots is a square this many logical pixels wide, and a glyph's advance leaves
// one dot between glyphs.
constexpr int kDot = 2;
// The advance is the glyph's columns plus one blank column, each column kDot pixels wide.
constexpr int kAdvance = (kGlyphColumns + 1) * kDot;
// The ascent is the glyph's rows plus one blank dot row above them.
constexpr int kAscent = (kGlyphRows + 1) * kDot;
constexpr int kDescent = 3 * kDot;
constexpr Colour kFace = Colour::FromRgb(0xDD, 0xDD, 0xDD);
constexpr Colour kButtonFace = Colour::FromRgb(0xEE, 0xEE, 0xEE);
constexpr Colour kEdge = Colour::FromRgb(0x70, 0x70, 0x70);
constexpr Colour kInk = Colour::FromRgb(0, 0, 0);
// The layout has no screen to fit on; the box is never wider than this.
constexpr Rect kRoom{0, 0, 1600, 1200};

// Every glyph is kAdvance wide, so a run's width is its length times kAdvance; ten glyphs take ten
// advances.
BoxFont BitmapBoxFont() {
  return {.ascent = kAscent,
          .descent = kDescent,
          .widest = kAdvance,
          .first_row = 0,
          .last_row = 0,
          .first_column = kFirstGlyph,
          .last_column = kLastGlyph,
          .width = [](std::u16string_view glyphs) { return static_cast<int>(glyphs.size()) * kAdvance; }};
}

// A glyph's top edge is its baseline minus its height in dots, and `text`'s position is taken
// relative to `left` and `top`. This lets the button label pass the button's corner.
void DrawText(PixelBuffer& pixels, int left, int top, const BoxText& text) {
  int x = left + text.x;
  const int y = top + text.baseline - kGlyphRows * kDot;
  for (char16_t code : text.glyphs) {
    const auto& columns = GlyphOf(code);
    for (int column = 0; column < kGlyphColumns; ++column) {
      for (int row = 0; row < kGlyphRows; ++row) {
        // Each column is a bit mask: bit `row` set means the dot in that row is inked, and it is
        // drawn as a kDot by kDot square.
        if ((columns[column] >> row & 1) == 0) continue;
        pixels.Fill({x + column * kDot, y + row * kDot, kDot, kDot}, kInk);
      }
    }
    x += kAdvance;
  }
}

// The box at `factor` device pixels per logical one.
Result<PixelBuffer> Draw(const MessageBoxLayout& layout, int factor) {
  // The box is drawn at its logical size first and is only enlarged afterwards, so the layout's
  // logical coordinates are used unchanged.
  auto drawn = PixelBuffer::Create(layout.box.width, layout.box.height, kFace);
  if (!drawn.ok()) return drawn.error();
  PixelBuffer& box = drawn.value();
  for (const BoxText& line : layout.lines) DrawText(box, 0, 0, line);
  const Rect& button = layout.button;
  // Filling the whole button with the edge colour and then its inside, one pixel in, leaves a
  // one-pixel frame.
  box.Fill(button, kEdge);
  box.Fill({button.x + 1, button.y + 1, button.width - 2, button.height - 2}, kButtonFace);
  DrawText(box, button.x, button.y, layout.label);
  const DeviceScale scale = DeviceScale::FromReported(factor);
  if (scale.IsIdentity()) return drawn;
  // The device buffer is `factor` times the logical one in each direction; a 300 by 100 box at
  // factor 2 becomes 600 by 200.
  auto device = PixelBuffer::Create(box.width() * factor, box.height() * factor, kFace);
  if (!device.ok()) return device.error();
  scale.Enlarge(box, box.Bounds(), device.value());
  return device;
}

class Box final : private ToplevelEvents, private SeatSink {
 public:
  Box(WaylandDisplay& display, MessageBoxLayout layout, double scale)
      : display_(&display), layout_(std::move(layout)), scale_(scale), buffers_(display) {}
  // The surface is removed from the seat before the window goes, so the seat no longer reports
  // input to a destroyed Box.
  ~Box() override {
    if (window_ && display_->seat() != nullptr) display_->seat()->Forget(window_->surface());
  }

  // The box is fixed at its laid-out size: the minimum size is the box size and the window is not
  // resizable.
  Status Show(std::string_view title, const WaylandToplevel* parent) {
    const ToplevelLook look{.title = std::string(title),
                            .app_id = TWILK_APP_ID,
                            .min_width = layout_.box.width,
                            .min_height = layout_.box.height,
                            .resizable = false};
    auto window = WaylandToplevel::Open(*display_, *this, look, parent);
    if (!window.ok()) return window.error();
    window_ = std::move(window.value());
    if (display_->seat() != nullptr) display_->seat()->Listen(window_->surface(), this);
    // The scale is read back from the window, because it may have learned the scale while it was
    // being opened.
    scale_ = window_->scale();
    return Present();
  }

  Status WaitUntilDismissed() {
    while (!dismissed_) {
      if (Status waited = display_->Dispatch(); !waited.ok()) return waited;
      // A scale change only sets a flag during dispatch. The redraw happens here, once, after the
      // events have been handled.
      if (redraw_) {
        redraw_ = false;
        if (Status shown = Present(); !shown.ok()) return shown;
      }
    }
    return {};
  }

 private:
  Status Present() {
    // The scale is rounded up to a whole factor, with a small tolerance: 1.25 gives 2, 2.005 gives
    // 2 and not 3. Anything at or below 1.01 gives 1.
    auto pixels = Draw(layout_, std::max(1, static_cast<int>(std::ceil(scale_ - 0.01))));
    if (!pixels.ok()) return pixels.error();
    const Rect all = pixels.value().Bounds();
    auto buffer = buffers_.Fill(pixels.value(), std::span<const Rect>(&all, 1));
    if (!buffer.ok()) return buffer.error();
    // The device-sized buffer is committed with the box's logical size and a single damage
    // rectangle covering all of it.
    window_->Commit(buffer.value(), layout_.box.width, layout_.box.height, std::span<const Rect>(&all, 1));
    return display_->Flush();
  }

  // The compositor's suggested size is ignored; the reply is always the box's own size.
  std::pair<int, int> Configured(int, int) override { return {layout_.box.width, layout_.box.height}; }
  void CloseRequested() override { dismissed_ = true; }
  void ScaleChanged(double scale) override {
    scale_ = scale;
    redraw_ = true;
  }
  // Only a primary press and release that both land on the button dismiss the box. The coordinates
  // are truncated to whole logical pixels.
  void Button(bool pressed, bool primary, std::uint32_t, double x, double y) override {
    const bool on_button = layout_.button.Contains(static_cast<int>(x), static_cast<int>(y));
    if (!primary) return;
    if (pressed) {
      pressed_on_button_ = on_button;
    } else {
      // Once set, dismissed_ stays set.
      dismissed_ = dismissed_ || (pressed_on_button_ && on_button);
      pressed_on_button_ = false;
    }
  }
  // If the pointer leaves with a press held, the press is dropped, so a later release over the
  // button does nothing.
  void PointerLost() override { pressed_on_button_ = false; }
  void KeyChanged(xkb_keysym_t symbol, bool pressed, bool) override {
    const bool dismissing = symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter || symbol == XKB_KEY_Escape ||
                            symbol == XKB_KEY_space;
    // Keys dismiss when pressed; releases are ignored.
    dismissed_ = dismissed_ || (pressed && dismissing);
  }
  void KeyboardLeft() override {}

  WaylandDisplay* display_;
  MessageBoxLayout layout_;
  double scale_;
  ShmBuffers buffers_;
  std::unique_ptr<WaylandToplevel> window_;
  bool dismissed_ = false;
  bool redraw_ = false;
  bool pressed_on_button_ = false;
};

}  // namespace

void ShowFatalBox(WaylandDisplay& display, const WaylandToplevel* parent, double scale, std::string_view title,
                  std::string_view message) {
  Box box(display, LayOutMessageBox(title, message, BitmapBoxFont(), kRoom, std::nullopt), scale);
  Status shown = box.Show(title, parent);
  if (shown.ok()) shown = box.WaitUntilDismissed();
  // Failures are only reported on stderr; the caller gets no status back.
  if (!shown.ok()) std::fprintf(stderr, "The error box could not be shown: %s\n", shown.error().description.c_str());
}

}  // namespace twilk
