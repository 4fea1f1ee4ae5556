// WaylandToplevel: a surface shown as a toplevel window, decorated by the compositor
// (xdg-decoration) where it offers to, else by libdecor, which then owns the xdg_toplevel. Both
// ways end in the same few events: a configured size, a close, and the surface's scale (the
// compositor's fractional preference, else the whole scale of the outputs it is on). The surface's
// buffers are its device size; the viewport shows them at its logical size.
#pragma once

#include <wayland-client.h>

#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "platform/wayland/display.h"
#include "surface/pixel_buffer.h"
#include "surface/status.h"

struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;

namespace twilk {

class ToplevelEvents {
 public:
  virtual ~ToplevelEvents() = default;
  // The logical size the compositor asks for, 0 where it leaves that to the window; returns the
  // size the window takes.
  virtual std::pair<int, int> Configured(int width, int height) = 0;
  virtual void CloseRequested() = 0;
  virtual void ScaleChanged(double scale) = 0;
};

struct ToplevelLook {
  std::string title;
  std::string app_id;
  int min_width = 0;  // logical; 0 for none
  int min_height = 0;
  bool resizable = true;
};

class WaylandToplevel final : private OutputWatcher {
 public:
  // Made, titled and asked for once: Open returns after the compositor's first configure.
  static Result<std::unique_ptr<WaylandToplevel>> Open(WaylandDisplay& display, ToplevelEvents& events,
                                                       const ToplevelLook& look, const WaylandToplevel* parent);
  ~WaylandToplevel() override;
  WaylandToplevel(const WaylandToplevel&) = delete;
  WaylandToplevel& operator=(const WaylandToplevel&) = delete;

  wl_surface* surface() const { return surface_; }
  // The device pixels per logical unit as the compositor last said (1 until it says).
  double scale() const { return scale_; }
  bool decorated_by_compositor() const { return decoration_ != nullptr; }
  // A failure libdecor reported, once it has.
  const std::string& failure() const;

  // Attaches `buffer` shown at `logical_width` x `logical_height`, damaged in `rects` (buffer
  // coordinates), and commits.
  void Commit(wl_buffer* buffer, int logical_width, int logical_height, std::span<const Rect> rects);

 private:
  explicit WaylandToplevel(WaylandDisplay& display, ToplevelEvents& events) : display_(&display), events_(&events) {}
  Status StartXdg(const ToplevelLook& look, const WaylandToplevel* parent);
  Status StartLibdecor(const ToplevelLook& look, const WaylandToplevel* parent);
  void SetScale(double scale);
  void OutputsChanged() override;

  static void Enter(void* data, wl_surface*, wl_output* output);
  static void Leave(void* data, wl_surface*, wl_output* output);
  static void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale);
  static void XdgSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*);
  static void ToplevelClose(void* data, xdg_toplevel*);
  static void ToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
  static void ToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
  static void DecorationConfigure(void*, zxdg_toplevel_decoration_v1*, std::uint32_t) {}
  friend struct LibdecorGlue;

  WaylandDisplay* display_;
  ToplevelEvents* events_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_ = nullptr;
  std::set<wl_output*> entered_;
  double scale_ = 1.0;
  bool fractional_said_ = false;
  bool configured_ = false;
  int pending_width_ = 0;
  int pending_height_ = 0;
  int shown_width_ = 0;  // logical, as last committed
  int shown_height_ = 0;

  // One of the two: the compositor's decorations (or none where it offers none and libdecor
  // cannot start), or libdecor's.
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* xdg_toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  libdecor* libdecor_ = nullptr;
  libdecor_frame* frame_ = nullptr;
};

}  // namespace twilk
