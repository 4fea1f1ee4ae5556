// ShmBuffers: the window's wl_shm buffers, each the window's device size. A buffer the compositor
// still reads from is never written: another is taken (or made), and what changed in the frames
// shown since that one was last attached is copied into it first, so every commit is whole.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "surface/pixel_buffer.h"
#include "surface/status.h"

namespace twilk {

class WaylandDisplay;

class ShmBuffers {
 public:
  explicit ShmBuffers(WaylandDisplay& display) : display_(&display) {}
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  // A free buffer holding `pixels` wherever `rects` or an earlier frame changed it, ready to attach
  // (and from then on busy until the compositor releases it).
  Result<wl_buffer*> Fill(const PixelBuffer& pixels, std::span<const Rect> rects);

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* memory = nullptr;
    std::size_t bytes = 0;
    int width = 0;
    int height = 0;
    bool busy = false;
    bool retired = false;     // of an older size: destroyed once released
    std::vector<Rect> stale;  // changed since this buffer was last written
  };
  static void Released(void* data, wl_buffer* buffer);
  static const wl_buffer_listener kBufferListener;
  Result<Buffer*> Make(int width, int height);
  void Destroy(Buffer& buffer);
  Buffer* FreeOf(int width, int height);

  WaylandDisplay* display_;
  std::vector<std::unique_ptr<Buffer>> buffers_;
};

}  // namespace twilk
