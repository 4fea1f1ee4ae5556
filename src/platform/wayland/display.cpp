// The connection to the compositor, its globals and its outputs' scales.
#include "platform/wayland/display.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/wayland/seat.h"

namespace twilk {
namespace {

// The versions the port speaks: damage_buffer needs wl_compositor 4, wl_output's scale 2.
constexpr std::uint32_t kCompositorVersion = 4;
// Outputs offered below version 2 are not bound at all in Global, since they cannot send a scale.
constexpr std::uint32_t kOutputVersion = 2;
// Bind caps the seat at what the compositor offers: a seat offered at version 3 binds at 3, not 5.
constexpr std::uint32_t kSeatVersion = 5;

// Binds at the lower of the two versions, so it never asks for one the compositor lacks: wl_shm
// offered at 2 and wanted at 1 binds at 1.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// Each ping from the compositor must be answered with its own serial, or the client counts as
// unresponsive.
void Ping(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {.ping = Ping};

// Empty handlers fill the output listener's slots for the events the port has no use for.
void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                    int32_t) {}
void OutputMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}

}  // namespace

Result<std::unique_ptr<WaylandDisplay>> WaylandDisplay::Connect() {
  std::unique_ptr<WaylandDisplay> connection(new WaylandDisplay());
  // With nullptr, libwayland picks the socket from WAYLAND_DISPLAY, which is why the message below
  // falls back to wayland-0.
  connection->display_ = wl_display_connect(nullptr);
  if (connection->display_ == nullptr) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return RunError{error::kDeviceError, std::string("Cannot connect to the Wayland compositor '") +
                                             (name != nullptr ? name : "wayland-0") + "': " + std::strerror(errno)};
  }
  connection->registry_ = wl_display_get_registry(connection->display_);
  // Static because libwayland keeps the pointer for as long as the registry lives.
  static const wl_registry_listener listener = {.global = Global, .global_remove = GlobalRemove};
  if (connection->registry_ == nullptr ||
      wl_registry_add_listener(connection->registry_, &listener, connection.get()) != 0) {
    // Returning here drops `connection`, whose destructor disconnects and frees whatever was made
    // so far.
    return connection->Failure("reading the compositor's globals");
  }
  // The globals, then what the seat and the outputs say of themselves.
  for (int round = 0; round < 2; ++round) {
    // After a single round trip, the bound outputs would still be at scale 1, because their scale
    // and done events come in answer to the binding.
    if (Status done = connection->Roundtrip(); !done.ok()) return done.error();
  }
  // Only these four are required; the seat, the outputs, fractional scaling and decorations may be
  // missing. The first missing one in this order is named.
  const char* missing = connection->compositor_ == nullptr ? "wl_compositor"
                        : connection->shm_ == nullptr      ? "wl_shm"
                        : connection->wm_base_ == nullptr  ? "xdg_wm_base"
                        : connection->viewporter_ == nullptr ? "wp_viewporter"
                                                             : nullptr;
  if (missing != nullptr) {
    return RunError{error::kDeviceError, std::string("The Wayland compositor does not offer ") + missing};
  }
  return connection;
}

// Every proxy is destroyed before wl_display_disconnect, which frees the connection they belong
// to; the seat goes first of all.
WaylandDisplay::~WaylandDisplay() {
  seat_.reset();
  for (WaylandOutput& output : outputs_) wl_output_destroy(output.output);
  if (decorations_ != nullptr) zxdg_decoration_manager_v1_destroy(decorations_);
  if (fractional_scale_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_ != nullptr) wl_display_disconnect(display_);
}

void WaylandDisplay::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                            std::uint32_t version) {
  // Called for each global in the first round trip and again for any global added later.
  auto* self = static_cast<WaylandDisplay*>(data);
  const std::string_view named(interface);
  // A compositor below version 4 stays unbound and null, so Connect reports it as missing.
  if (named == wl_compositor_interface.name && version >= kCompositorVersion) {
    self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, kCompositorVersion);
  } else if (named == wl_shm_interface.name) {
    self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (named == xdg_wm_base_interface.name) {
    self->wm_base_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    // The listener is added right after binding, so pings are answered from the first dispatch on.
    xdg_wm_base_add_listener(self->wm_base_, &kWmBaseListener, self);
  } else if (named == wp_viewporter_interface.name) {
    self->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (named == wp_fractional_scale_manager_v1_interface.name) {
    self->fractional_scale_ = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (named == zxdg_decoration_manager_v1_interface.name) {
    self->decorations_ =
        Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  } else if (named == wl_seat_interface.name && !self->seat_) {
    self->seat_ = std::make_unique<WaylandSeat>(Bind<wl_seat>(registry, name, &wl_seat_interface, version, kSeatVersion));
  } else if (named == wl_output_interface.name && version >= kOutputVersion) {
    // Each output starts at scale 1 until its scale event arrives, and keeps its global name so
    // that GlobalRemove can find it.
    self->outputs_.push_back({Bind<wl_output>(registry, name, &wl_output_interface, version, kOutputVersion), name, 1});
    // One static listener serves every output; `self` as data lets OutputScale find the right
    // entry by its proxy.
    static const wl_output_listener listener = {.geometry = OutputGeometry,
                                                .mode = OutputMode,
                                                .done = OutputDone,
                                                .scale = OutputScale,
                                                .name = OutputName,
                                                .description = OutputDescription};
    wl_output_add_listener(self->outputs_.back().output, &listener, self);
  }
}

void WaylandDisplay::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<WaylandDisplay*>(data);
  // Only outputs are looked up here; the removal of any other global leaves its binding in place.
  // Each removed output's proxy is destroyed before its entry is erased.
  std::erase_if(self->outputs_, [name](const WaylandOutput& output) {
    if (output.name != name) return false;
    wl_output_destroy(output.output);
    return true;
  });
}

void WaylandDisplay::OutputScale(void* data, wl_output* output, std::int32_t factor) {
  for (WaylandOutput& known : static_cast<WaylandDisplay*>(data)->outputs_) {
    // A factor of 0 or below counts as 1, so no output ever reports a scale under 1.
    if (known.output == output) known.scale = std::max(1, factor);
  }
}

void WaylandDisplay::OutputDone(void* data, wl_output*) {
  // A copy: a watcher may stop watching as it hears.
  const std::vector<OutputWatcher*> watchers = static_cast<WaylandDisplay*>(data)->watchers_;
  // Each output's done event tells every watcher, whichever output changed.
  for (OutputWatcher* watcher : watchers) watcher->OutputsChanged();
}

int WaylandDisplay::ScaleOf(wl_output* output) const {
  for (const WaylandOutput& known : outputs_) {
    if (known.output == output) return known.scale;
  }
  // An output not in the list, such as one removed or offered below version 2, counts as scale 1.
  return 1;
}

Status WaylandDisplay::Dispatch() {
  // Blocks until events arrive, then runs their handlers.
  if (wl_display_dispatch(display_) < 0) return Failure("waiting for the compositor");
  return {};
}

Status WaylandDisplay::DispatchArrived() {
  // prepare_read fails while events are already queued, so those are handled first until the queue
  // is empty.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return Failure("handling the compositor's events");
  }
  // A prepared read has to be closed by read_events or cancel_read; it is cancelled here before
  // the error is returned.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    return Failure("writing to the compositor");
  }
  pollfd readable{.fd = wl_display_get_fd(display_), .events = POLLIN, .revents = 0};
  // poll with a timeout of 0 never waits: only bytes already on the socket are read, and
  // otherwise, or on a poll error, the read is cancelled.
  if (poll(&readable, 1, 0) > 0) {
    if (wl_display_read_events(display_) < 0) return Failure("reading the compositor's events");
  } else {
    wl_display_cancel_read(display_);
  }
  // Runs the handlers for whatever the read just queued.
  if (wl_display_dispatch_pending(display_) < 0) return Failure("handling the compositor's events");
  return {};
}

Status WaylandDisplay::Flush() {
  // A full socket keeps the rest for the next flush; only a broken one is an error.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) return Failure("writing to the compositor");
  return {};
}

Status WaylandDisplay::Roundtrip() {
  if (wl_display_roundtrip(display_) < 0) return Failure("talking to the compositor");
  return {};
}

RunError WaylandDisplay::Failure(const char* doing) const {
  // wl_display_get_error gives 0 until the connection has failed; in that case, and when there is
  // no display, the current errno describes the failure.
  const int code = display_ != nullptr ? wl_display_get_error(display_) : errno;
  std::string description = std::string("Wayland failed while ") + doing + ": " + std::strerror(code != 0 ? code : errno);
  // EPROTO means the compositor raised a protocol error, so the interface and its error code are
  // added to the message.
  if (code == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t protocol_code = wl_display_get_protocol_error(display_, &interface, &id);
    description += " (" + std::string(interface != nullptr ? interface->name : "?") + " error " +
                   std::to_string(protocol_code) + ")";
  }
  return RunError{error::kDeviceError, description};
}

}  // namespace twilk
