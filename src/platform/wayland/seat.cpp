// The seat's pointer and keyboard, handed to the sink of the surface they concern.
#include "platform/wayland/seat.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

namespace twilk {
namespace {

// The release requests came with later versions of the interfaces; before them, only forgetting.
void ReleasePointer(wl_pointer* pointer) {
  // Only the version the pointer was bound at decides: wl_pointer_release also tells the
  // compositor the pointer is no longer used, while wl_pointer_destroy frees only the client's
  // proxy.
  if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(pointer);
  } else {
    wl_pointer_destroy(pointer);
  }
}

// Same version test as ReleasePointer, for the keyboard.
void ReleaseKeyboard(wl_keyboard* keyboard) {
  if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(keyboard);
  } else {
    wl_keyboard_destroy(keyboard);
  }
}

}  // namespace

// These listener tables are shared by every seat; the `data` registered with them is the
// WaylandSeat, which each callback casts back to.
const wl_seat_listener WaylandSeat::kSeatListener = {.capabilities = Capabilities, .name = Name};
const wl_pointer_listener WaylandSeat::kPointerListener = {.enter = PointerEnter,
                                                           .leave = PointerLeave,
                                                           .motion = PointerMotion,
                                                           .button = PointerButton,
                                                           .axis = PointerAxis,
                                                           .frame = PointerFrame,
                                                           .axis_source = PointerAxisSource,
                                                           .axis_stop = PointerAxisStop,
                                                           .axis_discrete = PointerAxisDiscrete,
                                                           .axis_value120 = PointerAxisValue120};
const wl_keyboard_listener WaylandSeat::kKeyboardListener = {.keymap = Keymap,
                                                             .enter = KeyboardEnter,
                                                             .leave = KeyboardLeave,
                                                             .key = KeyEvent,
                                                             .modifiers = Modifiers,
                                                             .repeat_info = RepeatInfo};

// If the xkb context cannot be made, failure_ is set and Keymap drops every keymap, so keys never
// reach a sink while pointer events still do.
WaylandSeat::WaylandSeat(wl_seat* seat) : seat_(seat), xkb_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
  if (xkb_ == nullptr) failure_ = "xkbcommon could not start";
  // Capabilities arrive on a later dispatch, so pointer_ and keyboard_ stay null until the display
  // is dispatched.
  wl_seat_add_listener(seat_, &kSeatListener, this);
}

// The xkb state goes before its keymap and the keymap before its context, the reverse of how they
// were made; the seat goes last, after the devices taken from it.
WaylandSeat::~WaylandSeat() {
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (xkb_ != nullptr) xkb_context_unref(xkb_);
  if (pointer_ != nullptr) ReleasePointer(pointer_);
  if (keyboard_ != nullptr) ReleaseKeyboard(keyboard_);
  if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(seat_);
  } else {
    wl_seat_destroy(seat_);
  }
}

// A sink must be forgotten before its surface or the sink itself goes away: clearing the focus as
// well means a later button or key finds no sink instead of a freed one.
void WaylandSeat::Forget(wl_surface* surface) {
  sinks_.erase(surface);
  if (pointer_focus_ == surface) pointer_focus_ = nullptr;
  if (keyboard_focus_ == surface) keyboard_focus_ = nullptr;
}

// Null for an unknown surface or a null focus, so each caller only has to test the result.
SeatSink* WaylandSeat::SinkOf(wl_surface* surface) const {
  const auto found = sinks_.find(surface);
  return found == sinks_.end() ? nullptr : found->second;
}

// Each event carries the whole set of devices: one newly present gets its proxy and listener, one
// now absent is released, and one unchanged is left alone so no listener is added twice.
void WaylandSeat::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* self = static_cast<WaylandSeat*>(data);
  const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (pointer && self->pointer_ == nullptr) {
    self->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->pointer_, &kPointerListener, self);
  } else if (!pointer && self->pointer_ != nullptr) {
    ReleasePointer(self->pointer_);
    self->pointer_ = nullptr;
  }
  if (keyboard && self->keyboard_ == nullptr) {
    self->keyboard_ = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(self->keyboard_, &kKeyboardListener, self);
  } else if (!keyboard && self->keyboard_ != nullptr) {
    ReleaseKeyboard(self->keyboard_);
    self->keyboard_ = nullptr;
  }
}

// Presses made before entering are not counted here, so the count restarts at zero; the
// fixed-point position becomes a surface-local double.
void WaylandSeat::PointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                               wl_fixed_t y) {
  auto* self = static_cast<WaylandSeat*>(data);
  self->pointer_focus_ = surface;
  self->pointer_x_ = wl_fixed_to_double(x);
  self->pointer_y_ = wl_fixed_to_double(y);
  self->buttons_held_ = 0;
}

void WaylandSeat::PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
  auto* self = static_cast<WaylandSeat*>(data);
  // While a button is held the pointer stays with the surface it was pressed on: leaving then
  // means the compositor took it (a grab of its own), and the release will not come here.
  if (self->buttons_held_ > 0) {
    if (SeatSink* sink = self->SinkOf(surface)) sink->PointerLost();
  }
  // Reset even when no sink was told, so the next enter and its presses start from zero.
  self->buttons_held_ = 0;
  // A leave for a surface other than the focused one leaves the focus as it is.
  if (self->pointer_focus_ == surface) self->pointer_focus_ = nullptr;
}

// Motion only records the position; the sink hears nothing until a button, which is reported at
// the last recorded position.
void WaylandSeat::PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<WaylandSeat*>(data);
  self->pointer_x_ = wl_fixed_to_double(x);
  self->pointer_y_ = wl_fixed_to_double(y);
}

void WaylandSeat::PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t time, std::uint32_t button,
                                std::uint32_t state) {
  auto* self = static_cast<WaylandSeat*>(data);
  const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
  // The count never goes below zero: with 0 held, a release whose press came before the enter
  // leaves it at 0, not -1.
  self->buttons_held_ = pressed ? self->buttons_held_ + 1 : (self->buttons_held_ > 0 ? self->buttons_held_ - 1 : 0);
  if (SeatSink* sink = self->SinkOf(self->pointer_focus_)) {
    // Only BTN_LEFT is primary; every other button still reaches the sink, with primary false.
    sink->Button(pressed, button == BTN_LEFT, time, self->pointer_x_, self->pointer_y_);
  }
}

// Each keymap replaces the one before; the fd is closed on every path, whether or not it is used.
void WaylandSeat::Keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || self->xkb_ == nullptr) {
    close(fd);
    return;
  }
  // The private read-only mapping stays valid after the fd is closed just below.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) {
    self->failure_ = "the compositor's keymap could not be mapped";
    return;
  }
  // The keymap is a NUL-terminated string of `size` bytes.
  xkb_keymap* keymap = xkb_keymap_new_from_buffer(self->xkb_, static_cast<const char*>(text), size - 1,
                                                  XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
  // Once compiled the keymap no longer needs the text, so the mapping is dropped whether or not
  // compiling worked.
  munmap(text, size);
  // A new state starts with no modifiers; the compositor's next modifiers event fills them in.
  xkb_state* state = keymap != nullptr ? xkb_state_new(keymap) : nullptr;
  if (state == nullptr) {
    if (keymap != nullptr) xkb_keymap_unref(keymap);
    self->failure_ = "xkbcommon could not read the compositor's keymap";
    return;
  }
  // The old keymap and state are dropped only after the new pair is built, so a keymap that fails
  // to compile leaves the previous one in use.
  if (self->state_ != nullptr) xkb_state_unref(self->state_);
  if (self->keymap_ != nullptr) xkb_keymap_unref(self->keymap_);
  self->keymap_ = keymap;
  self->state_ = state;
}

void WaylandSeat::KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
  // The keys already down as the focus comes are not pressed here.
  static_cast<WaylandSeat*>(data)->keyboard_focus_ = surface;
}

// The sink of the leaving surface is told even when that surface is not the current focus, since
// it is looked up by the surface the event names.
void WaylandSeat::KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
  auto* self = static_cast<WaylandSeat*>(data);
  if (SeatSink* sink = self->SinkOf(surface)) sink->KeyboardLeft();
  if (self->keyboard_focus_ == surface) self->keyboard_focus_ = nullptr;
}

void WaylandSeat::KeyEvent(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                           std::uint32_t state) {
  auto* self = static_cast<WaylandSeat*>(data);
  SeatSink* sink = self->SinkOf(self->keyboard_focus_);
  // Keys before the first readable keymap, or with no sink for the focus, are dropped.
  if (sink == nullptr || self->state_ == nullptr) return;
  // Evdev codes are X keycodes less 8.
  const xkb_keysym_t symbol = xkb_state_key_get_one_sym(self->state_, key + 8);
  const auto held = [self](const char* name) {
    return xkb_state_mod_name_is_active(self->state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  // Effective modifiers include latched and locked ones as well as those held down, so any active
  // Ctrl, Alt or logo marks the key as a command.
  const bool with_command = held(XKB_MOD_NAME_CTRL) || held(XKB_MOD_NAME_ALT) || held(XKB_MOD_NAME_LOGO);
  // The compositor leaves repeating to the client: a held key is pressed once here.
  sink->KeyChanged(symbol, state == WL_KEYBOARD_KEY_STATE_PRESSED, with_command);
}

void WaylandSeat::Modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t latched,
                            std::uint32_t locked, std::uint32_t group) {
  auto* self = static_cast<WaylandSeat*>(data);
  // The compositor's three modifier masks go straight to xkb; both layout fields before the last
  // are 0 and the group goes in as the locked layout.
  if (self->state_ != nullptr) xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

}  // namespace twilk
