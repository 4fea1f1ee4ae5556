// A toplevel window on xdg-shell, decorated by the compositor or by libdecor, and its scale.
#include "platform/wayland/toplevel.h"

#include <libdecor.h>

#include <algorithm>
#include <cmath>

namespace twilk {
namespace {

// wp_fractional_scale_v1 says the scale in 120ths.
constexpr double kFractionalDenominator = 120.0;

}  // namespace

// A friend of WaylandToplevel, so its static callbacks can reach the window's private fields
// through the user data libdecor hands to frame callbacks.
struct LibdecorGlue {
  // libdecor's context carries no user data: what it reports is kept for whichever window asks.
  static inline std::string failure;
  // Only records the message; Open checks it while waiting for the first configure, and a null
  // message leaves just the prefix.
  static void Error(libdecor*, libdecor_error, const char* message) {
    failure = std::string("libdecor failed: ") + (message != nullptr ? message : "");
  }
  // Stands in for the xdg path's configure pair: it asks the events for a size, commits that size
  // with the configuration, and setting configured_ ends Open's wait.
  static void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
    auto* self = static_cast<WaylandToplevel*>(data);
    int width = 0;
    int height = 0;
    // Without a content size in the configuration, 0 x 0 is passed, leaving the size to the
    // window.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) width = height = 0;
    const auto [taken_width, taken_height] = self->events_->Configured(width, height);
    libdecor_state* state = libdecor_state_new(taken_width, taken_height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    self->configured_ = true;
  }
  static void Close(libdecor_frame*, void* data) { static_cast<WaylandToplevel*>(data)->events_->CloseRequested(); }
  // libdecor's request for a commit is met by a plain commit of the window's surface, attaching
  // nothing new.
  static void Commit(libdecor_frame*, void* data) { wl_surface_commit(static_cast<WaylandToplevel*>(data)->surface_); }
  static void DismissPopup(libdecor_frame*, const char*, void*) {}
};

namespace {
// libdecor's interfaces end in reserved slots, left empty.
libdecor_interface kLibdecorInterface = [] {
  // Value-initialised, so every slot not set here, reserved ones included, is null.
  libdecor_interface callbacks{};
  callbacks.error = LibdecorGlue::Error;
  return callbacks;
}();
libdecor_frame_interface kFrameInterface = [] {
  libdecor_frame_interface callbacks{};
  callbacks.configure = LibdecorGlue::Configure;
  callbacks.close = LibdecorGlue::Close;
  callbacks.commit = LibdecorGlue::Commit;
  callbacks.dismiss_popup = LibdecorGlue::DismissPopup;
  return callbacks;
}();
}  // namespace

// Each failing step returns early and the unique_ptr's destructor undoes what was made so far,
// since every handle starts null and the destructor skips null ones.
Result<std::unique_ptr<WaylandToplevel>> WaylandToplevel::Open(WaylandDisplay& display, ToplevelEvents& events,
                                                               const ToplevelLook& look,
                                                               const WaylandToplevel* parent) {
  std::unique_ptr<WaylandToplevel> made(new WaylandToplevel(display, events));
  made->surface_ = wl_compositor_create_surface(display.compositor());
  if (made->surface_ == nullptr) return display.Failure("making the window's surface");
  // One listener table shared by every window, with the window itself as data.
  static const wl_surface_listener listener = {.enter = Enter, .leave = Leave};
  wl_surface_add_listener(made->surface_, &listener, made.get());
  made->viewport_ = wp_viewporter_get_viewport(display.viewporter(), made->surface_);
  if (made->viewport_ == nullptr) return display.Failure("making the window's viewport");
  // Fractional scale is optional: without its manager the scale comes only from the outputs the
  // surface enters.
  if (display.fractional_scale() != nullptr) {
    made->fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(display.fractional_scale(), made->surface_);
    if (made->fractional_ == nullptr) return display.Failure("asking for the window's scale");
    static const wp_fractional_scale_v1_listener scale_listener = {.preferred_scale = PreferredScale};
    wp_fractional_scale_v1_add_listener(made->fractional_, &scale_listener, made.get());
  }
  // Until the surface is on an output: the largest scale of those there are.
  for (const WaylandOutput& output : display.outputs()) made->scale_ = std::max<double>(made->scale_, output.scale);
  // Watching begins before any dispatch, so output changes while waiting for the first configure
  // already reach OutputsChanged; the destructor unwatches.
  display.Watch(made.get());

  // A decoration manager from the compositor picks the xdg path; without one, libdecor makes the
  // xdg objects itself.
  const bool by_compositor = display.decorations() != nullptr;
  Status started = by_compositor ? made->StartXdg(look, parent) : made->StartLibdecor(look, parent);
  if (!started.ok()) return started.error();
  // The first configure says the size; nothing may be attached before it.
  while (!made->configured_) {
    // libdecor reports errors only through the shared string, so it is checked before each round
    // of dispatching.
    if (!LibdecorGlue::failure.empty()) return RunError{error::kDeviceError, LibdecorGlue::failure};
    if (Status waited = display.Dispatch(); !waited.ok()) return waited.error();
  }
  return made;
}

// Title, app id, size limits, parent and decoration mode are all set before the first commit,
// which carries no buffer and so asks the compositor for its first configure.
Status WaylandToplevel::StartXdg(const ToplevelLook& look, const WaylandToplevel* parent) {
  xdg_surface_ = xdg_wm_base_get_xdg_surface(display_->wm_base(), surface_);
  if (xdg_surface_ == nullptr) return display_->Failure("making the window's xdg_surface");
  static const xdg_surface_listener surface_listener = {.configure = XdgSurfaceConfigure};
  xdg_surface_add_listener(xdg_surface_, &surface_listener, this);
  xdg_toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  if (xdg_toplevel_ == nullptr) return display_->Failure("making the window's xdg_toplevel");
  static const xdg_toplevel_listener toplevel_listener = {.configure = ToplevelConfigure,
                                                         .close = ToplevelClose,
                                                         .configure_bounds = ToplevelBounds,
                                                         .wm_capabilities = ToplevelCapabilities};
  xdg_toplevel_add_listener(xdg_toplevel_, &toplevel_listener, this);
  xdg_toplevel_set_title(xdg_toplevel_, look.title.c_str());
  xdg_toplevel_set_app_id(xdg_toplevel_, look.app_id.c_str());
  if (look.min_width > 0) xdg_toplevel_set_min_size(xdg_toplevel_, look.min_width, look.min_height);
  // A window that is not resizable gets a maximum equal to its minimum.
  if (!look.resizable) xdg_toplevel_set_max_size(xdg_toplevel_, look.min_width, look.min_height);
  // The parent is set only when it too went the xdg way; a libdecor parent has no xdg_toplevel
  // here.
  if (parent != nullptr && parent->xdg_toplevel_ != nullptr) xdg_toplevel_set_parent(xdg_toplevel_, parent->xdg_toplevel_);
  decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(display_->decorations(), xdg_toplevel_);
  if (decoration_ == nullptr) return display_->Failure("asking for the window's decorations");
  static const zxdg_toplevel_decoration_v1_listener decoration_listener = {.configure = DecorationConfigure};
  zxdg_toplevel_decoration_v1_add_listener(decoration_, &decoration_listener, this);
  // Server-side decorations are asked for; the compositor's reply in DecorationConfigure is not
  // acted on.
  zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  wl_surface_commit(surface_);
  // The requests must reach the compositor before Open starts waiting for its configure.
  return display_->Flush();
}

Status WaylandToplevel::StartLibdecor(const ToplevelLook& look, const WaylandToplevel* parent) {
  libdecor_ = libdecor_new(display_->display(), &kLibdecorInterface);
  if (libdecor_ == nullptr) return RunError{error::kDeviceError, "libdecor could not start"};
  frame_ = libdecor_decorate(libdecor_, surface_, &kFrameInterface, this);
  if (frame_ == nullptr) return RunError{error::kDeviceError, "libdecor could not decorate the window"};
  libdecor_frame_set_title(frame_, look.title.c_str());
  libdecor_frame_set_app_id(frame_, look.app_id.c_str());
  if (look.min_width > 0) libdecor_frame_set_min_content_size(frame_, look.min_width, look.min_height);
  if (!look.resizable) {
    libdecor_frame_set_max_content_size(frame_, look.min_width, look.min_height);
    // The resize action is taken away too, so libdecor's frame does not offer resizing.
    libdecor_frame_unset_capabilities(frame_, LIBDECOR_ACTION_RESIZE);
  }
  if (parent != nullptr && parent->frame_ != nullptr) libdecor_frame_set_parent(frame_, parent->frame_);
  libdecor_frame_map(frame_);
  return display_->Flush();
}

// Unwatching comes first so no output change reaches a window being torn down; then each object
// goes before the one it was made from, and the final flush sends the destroy requests at once.
WaylandToplevel::~WaylandToplevel() {
  display_->Unwatch(this);
  if (frame_ != nullptr) libdecor_frame_unref(frame_);
  if (libdecor_ != nullptr) libdecor_unref(libdecor_);
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (xdg_toplevel_ != nullptr) xdg_toplevel_destroy(xdg_toplevel_);
  if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
  if (fractional_ != nullptr) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  wl_display_flush(display_->display());
}

void WaylandToplevel::Commit(wl_buffer* buffer, int logical_width, int logical_height, std::span<const Rect> rects) {
  wl_surface_attach(surface_, buffer, 0, 0);
  // Damage is in buffer coordinates, so device pixels, not logical units.
  for (const Rect& rect : rects) wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.width, rect.height);
  // The viewport is set only when the logical size changed since the last commit; at least 1 each
  // way, so a 0 x 0 size is shown as 1 x 1.
  if (logical_width != shown_width_ || logical_height != shown_height_) {
    wp_viewport_set_destination(viewport_, std::max(1, logical_width), std::max(1, logical_height));
    shown_width_ = logical_width;
    shown_height_ = logical_height;
  }
  wl_surface_commit(surface_);
}

// The same string for every window; empty until libdecor has reported an error.
const std::string& WaylandToplevel::failure() const { return LibdecorGlue::failure; }

void WaylandToplevel::SetScale(double scale) {
  // Non-positive and unchanged scales are ignored, so a repeated 180/120 = 1.5 is reported to the
  // events only once.
  if (scale <= 0 || scale == scale_) return;
  scale_ = scale;
  events_->ScaleChanged(scale);
}

void WaylandToplevel::OutputsChanged() {
  // The compositor's fractional preference, once said, is the scale; otherwise the largest of the
  // outputs the window is on, so that it is sharp on the sharpest.
  if (fractional_said_ || entered_.empty()) return;
  // Starts at 1, so an output reporting a smaller scale never lowers the result below 1.
  int largest = 1;
  // Whole scales only: outputs at 1 and 2 give 2.
  for (wl_output* output : entered_) largest = std::max(largest, display_->ScaleOf(output));
  SetScale(largest);
}

void WaylandToplevel::Enter(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<WaylandToplevel*>(data);
  self->entered_.insert(output);
  // Each enter or leave recomputes from the whole set of entered outputs.
  self->OutputsChanged();
}

void WaylandToplevel::Leave(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<WaylandToplevel*>(data);
  self->entered_.erase(output);
  self->OutputsChanged();
}

void WaylandToplevel::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto* self = static_cast<WaylandToplevel*>(data);
  // Set before the scale is applied, so from here on OutputsChanged leaves the scale to the
  // compositor's preference.
  self->fractional_said_ = true;
  // For example 150 gives 150 / 120 = 1.25.
  self->SetScale(scale / kFractionalDenominator);
}

void WaylandToplevel::ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                        wl_array*) {
  auto* self = static_cast<WaylandToplevel*>(data);
  // Only stored: the xdg_surface configure that follows ends the batch and is where they are used.
  self->pending_width_ = width;
  self->pending_height_ = height;
}

void WaylandToplevel::XdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<WaylandToplevel*>(data);
  // Acknowledged before the size is passed on; the size the events return is not used on this
  // path.
  xdg_surface_ack_configure(surface, serial);
  self->events_->Configured(self->pending_width_, self->pending_height_);
  // The first configure only ends Open's wait; later ones commit at once so the ack is applied
  // without waiting for the next present.
  if (!self->configured_) {
    self->configured_ = true;
  } else {
    // Another size is shown with the next present; an unchanged one needs no new buffer.
    wl_surface_commit(self->surface_);
  }
}

void WaylandToplevel::ToplevelClose(void* data, xdg_toplevel*) {
  // Only forwarded; the window is not torn down here.
  static_cast<WaylandToplevel*>(data)->events_->CloseRequested();
}

}  // namespace twilk
