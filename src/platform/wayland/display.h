// WaylandDisplay: the connection to the compositor and the globals the port binds, the outputs'
// scales among them. Connect fails at once, with the reason, where no compositor answers.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fractional-scale-v1-client.h"
#include "surface/status.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace twilk {

class WaylandSeat;

// Told when an output's scale may have changed (wl_output.done).
class OutputWatcher {
 public:
  virtual ~OutputWatcher() = default;
  virtual void OutputsChanged() = 0;
};

struct WaylandOutput {
  wl_output* output = nullptr;
  std::uint32_t name = 0;  // the registry's
  int scale = 1;
};

class WaylandDisplay {
 public:
  // WAYLAND_DISPLAY, or the default socket; the globals the port cannot do without must be there.
  static Result<std::unique_ptr<WaylandDisplay>> Connect();
  ~WaylandDisplay();
  WaylandDisplay(const WaylandDisplay&) = delete;
  WaylandDisplay& operator=(const WaylandDisplay&) = delete;

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  wl_shm* shm() const { return shm_; }
  xdg_wm_base* wm_base() const { return wm_base_; }
  wp_viewporter* viewporter() const { return viewporter_; }
  // Null where the compositor does not offer them.
  wp_fractional_scale_manager_v1* fractional_scale() const { return fractional_scale_; }
  zxdg_decoration_manager_v1* decorations() const { return decorations_; }
  WaylandSeat* seat() const { return seat_.get(); }
  const std::vector<WaylandOutput>& outputs() const { return outputs_; }
  // The scale of an output by its proxy, 1 for one unknown.
  int ScaleOf(wl_output* output) const;
  void Watch(OutputWatcher* watcher) { watchers_.push_back(watcher); }
  void Unwatch(OutputWatcher* watcher) { std::erase(watchers_, watcher); }

  // Blocks until events came and were handled.
  Status Dispatch();
  // Handles what has arrived without waiting, and sends what is queued.
  Status DispatchArrived();
  Status Flush();
  Status Roundtrip();
  // What went wrong with the connection, once it has.
  RunError Failure(const char* doing) const;

 private:
  WaylandDisplay() = default;
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  static void OutputScale(void* data, wl_output* output, std::int32_t factor);
  static void OutputDone(void* data, wl_output* output);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale_ = nullptr;
  zxdg_decoration_manager_v1* decorations_ = nullptr;
  std::unique_ptr<WaylandSeat> seat_;
  std::vector<WaylandOutput> outputs_;
  std::vector<OutputWatcher*> watchers_;
};

}  // namespace twilk
