// WaylandSeat: the seat's pointer and keyboard, each event handed to whoever owns the surface it
// concerns (the window, the error box), with the keymap the compositor sends read by xkbcommon.
#pragma once

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <map>

namespace twilk {

// What one surface hears from the seat. Positions are surface-local, in logical units.
class SeatSink {
 public:
  virtual ~SeatSink() = default;
  virtual void Button(bool pressed, bool primary, std::uint32_t time, double x, double y) = 0;
  // The pointer left with a button still held: its release will go elsewhere.
  virtual void PointerLost() = 0;
  virtual void KeyChanged(xkb_keysym_t symbol, bool pressed, bool with_command) = 0;
  virtual void KeyboardLeft() = 0;
};

class WaylandSeat {
 public:
  explicit WaylandSeat(wl_seat* seat);
  ~WaylandSeat();
  WaylandSeat(const WaylandSeat&) = delete;
  WaylandSeat& operator=(const WaylandSeat&) = delete;

  void Listen(wl_surface* surface, SeatSink* sink) { sinks_[surface] = sink; }
  void Forget(wl_surface* surface);
  // Set once the compositor sent a keymap xkbcommon could not read.
  const char* failure() const { return failure_; }

 private:
  static const wl_seat_listener kSeatListener;
  static const wl_pointer_listener kPointerListener;
  static const wl_keyboard_listener kKeyboardListener;
  static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  static void Name(void*, wl_seat*, const char*) {}
  static void PointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
  static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface);
  static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y);
  static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button,
                            std::uint32_t state);
  static void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
  static void PointerFrame(void*, wl_pointer*) {}
  static void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  static void PointerAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
  static void Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size);
  static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*);
  static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface);
  static void KeyEvent(void* data, wl_keyboard*, std::uint32_t, std::uint32_t time, std::uint32_t key,
                       std::uint32_t state);
  static void Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                        std::uint32_t locked, std::uint32_t group);
  static void RepeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
  SeatSink* SinkOf(wl_surface* surface) const;

  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  const char* failure_ = nullptr;
  std::map<wl_surface*, SeatSink*> sinks_;
  wl_surface* pointer_focus_ = nullptr;
  double pointer_x_ = 0;
  double pointer_y_ = 0;
  int buttons_held_ = 0;
  wl_surface* keyboard_focus_ = nullptr;
};

}  // namespace twilk
