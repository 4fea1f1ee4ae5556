// Presenting the loop's pixels in the window: MIT-SHM, else XPutImage.
#include "platform/x11/presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstring>
#include <string>

#include "platform/x11/error_trap.h"

namespace twilk {
namespace {

constexpr unsigned long kRedMask = 0xFF0000;
constexpr unsigned long kGreenMask = 0x00FF00;
constexpr unsigned long kBlueMask = 0x0000FF;

// The buffer's pixels are the machine's own 32-bit words.
constexpr int kNativeByteOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

bool BitsPerPixelIs32(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  if (formats == nullptr) return false;
  bool found = false;
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth) found = formats[i].bits_per_pixel == 32;
  }
  XFree(formats);
  return found;
}

// The completion of the last put, or the window's destruction by another client, after which
// the put failed and no completion comes.
Bool IsCompletionFor(Display*, XEvent* event, XPointer presenter) {
  auto* self = reinterpret_cast<X11Presenter*>(presenter);
  return self->TakeCompletion(*event) || self->IsDestroyed(*event) ? True : False;
}

}  // namespace

PresentableVisual FindPresentableVisual(Display* display, int screen) {
  for (const int depth : {24, 32}) {
    XVisualInfo info = {};
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &info) == 0) continue;
    if (info.red_mask != kRedMask || info.green_mask != kGreenMask || info.blue_mask != kBlueMask) continue;
    if (!BitsPerPixelIs32(display, depth)) continue;
    return {info.visual, depth};
  }
  return {};
}

X11Presenter::X11Presenter(Display* display, Window window, Visual* visual, int depth, bool shared_memory)
    : display_(display), window_(window), visual_(visual), depth_(depth), use_shared_memory_(shared_memory) {
  XGCValues values = {};
  values.graphics_exposures = False;  // puts from memory expose nothing
  gc_ = XCreateGC(display_, window_, GCGraphicsExposures, &values);
  if (use_shared_memory_ && XShmQueryExtension(display_) == False) use_shared_memory_ = false;
  if (use_shared_memory_) completion_type_ = XShmGetEventBase(display_) + ShmCompletion;
}

X11Presenter::~X11Presenter() {
  ReleaseSharedImage();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
}

bool X11Presenter::TakeCompletion(const XEvent& event) {
  if (completion_type_ < 0 || event.type != completion_type_) return false;
  if (reinterpret_cast<const XShmCompletionEvent&>(event).drawable != window_) return false;
  put_pending_ = false;
  return true;
}

bool X11Presenter::IsDestroyed(const XEvent& event) const {
  return event.type == DestroyNotify && event.xdestroywindow.window == window_;
}

void X11Presenter::WaitForCompletion() {
  if (!put_pending_) return;
  // Only the completion is taken; every other event stays queued, in order, for the loop. The
  // window's destruction goes back for the loop to hear of too.
  XEvent event;
  XIfEvent(display_, &event, IsCompletionFor, reinterpret_cast<XPointer>(this));
  if (IsDestroyed(event)) {
    WindowDestroyed();
    XPutBackEvent(display_, &event);
  }
}

void X11Presenter::ReleaseSharedImage() {
  if (shared_ == nullptr) return;
  WaitForCompletion();
  XShmDetach(display_, &segment_);
  XSync(display_, False);  // the server lets go of the segment before it goes
  shmdt(segment_.shmaddr);
  shared_->data = nullptr;
  XDestroyImage(shared_);
  shared_ = nullptr;
  segment_ = {};
}

bool X11Presenter::FitSharedImage(int width, int height) {
  if (shared_ != nullptr && shared_->width == width && shared_->height == height) return true;
  ReleaseSharedImage();
  XImage* image = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image == nullptr) return false;
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
  segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* address = shmat(segment_.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return false;
  }
  segment_.shmaddr = image->data = static_cast<char*>(address);
  segment_.readOnly = False;
  bool attached = false;
  {
    // A server on another machine, or in another IPC namespace, refuses the segment.
    XErrorTrap trap(display_);
    attached = XShmAttach(display_, &segment_) != False && trap.Error() == Success;
  }
  // Once both ends hold it, the segment goes when the last lets go, even if the program dies.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(segment_.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    segment_ = {};
    return false;
  }
  shared_ = image;
  return true;
}

Status X11Presenter::Present(const PixelBuffer& pixels, std::span<const Rect> rects) {
  if (pixels.width() <= 0 || pixels.height() <= 0 || lost_) return {};
  // The first present shows the window: one put of the whole picture costs less than making a
  // segment of its size and touching every page of it on both sides, which is done for the
  // presents that follow, the runs' many small ones.
  const bool first = !presented_;
  presented_ = true;
  if (use_shared_memory_ && !first) {
    WaitForCompletion();
    if (FitSharedImage(pixels.width(), pixels.height())) return PresentShared(pixels, rects);
    use_shared_memory_ = false;
  }
  return PresentPlain(pixels, rects);
}

Status X11Presenter::PresentShared(const PixelBuffer& pixels, std::span<const Rect> rects) {
  const Rect bounds = pixels.Bounds();
  int last = -1;
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    const Rect area = rects[static_cast<std::size_t>(i)].Intersect(bounds);
    if (area.IsEmpty()) continue;
    for (int y = area.y; y < area.y + area.height; ++y) {
      std::memcpy(shared_->data + static_cast<std::ptrdiff_t>(y) * shared_->bytes_per_line + area.x * 4,
                  pixels.Row(y) + area.x, static_cast<std::size_t>(area.width) * 4);
    }
    last = i;
  }
  for (int i = 0; i <= last; ++i) {
    const Rect area = rects[static_cast<std::size_t>(i)].Intersect(bounds);
    if (area.IsEmpty()) continue;
    // The last put says when the server is done with the segment, before it is written again.
    XShmPutImage(display_, window_, gc_, shared_, area.x, area.y, area.x, area.y, static_cast<unsigned>(area.width),
                 static_cast<unsigned>(area.height), i == last ? True : False);
  }
  if (last >= 0) put_pending_ = true;
  // During a run nothing else sends the requests on.
  XFlush(display_);
  return {};
}

Status X11Presenter::PresentPlain(const PixelBuffer& pixels, std::span<const Rect> rects) {
  // The buffer itself, described to Xlib, which converts it where the server's byte order differs
  // and splits requests too large for one.
  XImage* image =
      XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                   const_cast<char*>(reinterpret_cast<const char*>(pixels.data())), static_cast<unsigned>(pixels.width()),
                   static_cast<unsigned>(pixels.height()), 32, pixels.PitchBytes());
  if (image == nullptr) return error::OutOfMemory();
  image->byte_order = kNativeByteOrder;
  const Rect bounds = pixels.Bounds();
  for (const Rect& rect : rects) {
    const Rect area = rect.Intersect(bounds);
    if (area.IsEmpty()) continue;
    XPutImage(display_, window_, gc_, image, area.x, area.y, area.x, area.y, static_cast<unsigned>(area.width),
              static_cast<unsigned>(area.height));
  }
  image->data = nullptr;  // the buffer is the loop's
  XDestroyImage(image);
  XFlush(display_);
  return {};
}

}  // namespace twilk
