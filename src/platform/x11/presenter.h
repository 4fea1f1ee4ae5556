// X11Presenter: the loop's 0x00RRGGBB buffer shown in the window, through a shared-memory image
// where the X server shares the machine's memory (MIT-SHM), else through plain XPutImage requests
// (a remote display, a server without the extension, one that will not attach the segment). The
// first present, which shows the window, is always a plain put.
#pragma once

#include <cstdint>
#include <span>

#include "forms/port.h"
#include "platform/x11/xlib.h"

namespace twilk {

class X11Presenter {
 public:
  // For `window`, whose visual is a TrueColor one with 32-bit pixels of 0x00RRGGBB (which
  // FindPresentableVisual gives). Shared memory is tried only when `shared_memory`.
  X11Presenter(Display* display, Window window, Visual* visual, int depth, bool shared_memory);
  ~X11Presenter();
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Shows these rectangles of `pixels` in the window, at once.
  Status Present(const PixelBuffer& pixels, std::span<const Rect> rects);
  // True when `event` is the server's word that a shared-memory put is done (the event is then
  // the presenter's, read wherever the program waits for events).
  bool TakeCompletion(const XEvent& event);
  // Whether `event` says another client destroyed the window.
  bool IsDestroyed(const XEvent& event) const;
  // The window is gone (the port heard so first): no put is waited for or made any more.
  void WindowDestroyed() {
    lost_ = true;
    put_pending_ = false;
  }
  // Whether presents after the first go through shared memory (decided at the second).
  bool shares_memory() const { return use_shared_memory_; }

 private:
  Status PresentShared(const PixelBuffer& pixels, std::span<const Rect> rects);
  Status PresentPlain(const PixelBuffer& pixels, std::span<const Rect> rects);
  // A shared image of the buffer's size; false where the server will not take one, after which
  // presents are plain.
  bool FitSharedImage(int width, int height);
  void ReleaseSharedImage();
  void WaitForCompletion();

  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_ = nullptr;
  bool use_shared_memory_;
  int completion_type_ = -1;
  XShmSegmentInfo segment_ = {};
  XImage* shared_ = nullptr;
  bool put_pending_ = false;
  bool lost_ = false;  // the window was destroyed under a put: nothing more is put
  bool presented_ = false;
};

// A visual of the screen that shows 0x00RRGGBB pixels as they are: TrueColor, 8 bits a channel,
// 32 bits a pixel. Nothing where the screen has none.
struct PresentableVisual {
  Visual* visual = nullptr;
  int depth = 0;
};
PresentableVisual FindPresentableVisual(Display* display, int screen);

}  // namespace twilk
