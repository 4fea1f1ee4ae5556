// The window's shm buffers: memfd-backed, released by the compositor, brought up to date before use.
#include "platform/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/wayland/display.h"

namespace twilk {
namespace {

// Beyond this many buffers of one size a present waits for the compositor to give one back (it
// gives the one before the last commit back as soon as it has read it) rather than take memory
// without end.
constexpr std::size_t kMostBuffers = 4;
// More stale rectangles than this are kept as the one that holds them all.
constexpr std::size_t kMostStale = 32;
constexpr std::uint32_t kOpaque = 0xFF000000;

void AddStale(std::vector<Rect>& stale, const Rect& rect) {
  if (rect.IsEmpty()) return;
  if (stale.size() < kMostStale) {
    stale.push_back(rect);
    return;
  }
  Rect all = rect;
  for (const Rect& each : stale) all = all.Union(each);
  stale.assign(1, all);
}

}  // namespace

ShmBuffers::~ShmBuffers() {
  for (auto& buffer : buffers_) Destroy(*buffer);
}

void ShmBuffers::Destroy(Buffer& buffer) {
  if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
  if (buffer.memory != nullptr) munmap(buffer.memory, buffer.bytes);
  buffer.buffer = nullptr;
  buffer.memory = nullptr;
}

void ShmBuffers::Released(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener ShmBuffers::kBufferListener = {.release = Released};

Result<ShmBuffers::Buffer*> ShmBuffers::Make(int width, int height) {
  auto made = std::make_unique<Buffer>();
  made->width = width;
  made->height = height;
  made->bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const int fd = memfd_create("twilk-window", MFD_CLOEXEC);
  if (fd < 0) return RunError{error::kOutOfMemory, std::string("No shared memory for the window: ") + std::strerror(errno)};
  if (ftruncate(fd, static_cast<off_t>(made->bytes)) != 0) {
    const int code = errno;
    close(fd);
    return RunError{error::kOutOfMemory, std::string("No shared memory for the window: ") + std::strerror(code)};
  }
  void* memory = mmap(nullptr, made->bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    const int code = errno;
    close(fd);
    return RunError{error::kOutOfMemory, std::string("No shared memory for the window: ") + std::strerror(code)};
  }
  made->memory = static_cast<std::uint32_t*>(memory);
  wl_shm_pool* pool = wl_shm_create_pool(display_->shm(), fd, static_cast<std::int32_t>(made->bytes));
  close(fd);
  if (pool == nullptr) return display_->Failure("sharing the window's memory");
  // The buffer's 0x00RRGGBB pixels are XRGB8888, which every compositor takes.
  made->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  if (made->buffer == nullptr) {
    Destroy(*made);
    return display_->Failure("making the window's buffer");
  }
  wl_buffer_add_listener(made->buffer, &kBufferListener, made.get());
  made->stale.assign(1, Rect{0, 0, width, height});
  buffers_.push_back(std::move(made));
  return buffers_.back().get();
}

ShmBuffers::Buffer* ShmBuffers::FreeOf(int width, int height) {
  for (auto& buffer : buffers_) {
    if (!buffer->busy && !buffer->retired && buffer->width == width && buffer->height == height) return buffer.get();
  }
  return nullptr;
}

Result<wl_buffer*> ShmBuffers::Fill(const PixelBuffer& pixels, std::span<const Rect> rects) {
  const int width = pixels.width();
  const int height = pixels.height();
  // Buffers of another size are not used again.
  for (auto& buffer : buffers_) buffer->retired = buffer->retired || buffer->width != width || buffer->height != height;
  std::erase_if(buffers_, [this](const std::unique_ptr<Buffer>& buffer) {
    if (!buffer->retired || buffer->busy) return false;
    Destroy(*buffer);
    return true;
  });

  // Whatever the compositor has given back by now.
  if (Status read = display_->DispatchArrived(); !read.ok()) return read.error();
  Buffer* target = FreeOf(width, height);
  const auto same_size = [&] {
    return static_cast<std::size_t>(std::count_if(buffers_.begin(), buffers_.end(), [&](const auto& buffer) {
      return !buffer->retired;
    }));
  };
  while (target == nullptr && same_size() >= kMostBuffers) {
    if (Status waited = display_->Dispatch(); !waited.ok()) return waited.error();
    target = FreeOf(width, height);
  }
  if (target == nullptr) {
    auto made = Make(width, height);
    if (!made.ok()) return made.error();
    target = made.value();
  }

  const Rect bounds = pixels.Bounds();
  const auto copy = [&](const Rect& rect) {
    const Rect area = rect.Intersect(bounds);
    if (area.IsEmpty()) return;
    // The unused byte opaque: a compositor that copies it into its own frame (weston's screenshots)
    // would otherwise take the window for transparent.
    for (int y = area.y; y < area.Bottom(); ++y) {
      const std::uint32_t* from = pixels.Row(y) + area.x;
      std::uint32_t* to = target->memory + static_cast<std::size_t>(y) * width + area.x;
      for (int x = 0; x < area.width; ++x) to[x] = from[x] | kOpaque;
    }
  };
  for (const Rect& rect : target->stale) copy(rect);
  for (const Rect& rect : rects) copy(rect);
  target->stale.clear();
  for (auto& other : buffers_) {
    if (other.get() == target || other->retired) continue;
    for (const Rect& rect : rects) AddStale(other->stale, rect.Intersect(bounds));
  }
  target->busy = true;
  return target->buffer;
}

}  // namespace twilk
