/* twilk_least_window: the least program that shows what twilk shows at start-up, the yardstick of
 * its start-up. It decodes a JPEG file with libjpeg-turbo straight into an XImage, opens one Xlib
 * window of twilk's client size titled as twilk's is, and puts the image on each expose. It stays
 * until the window manager (or twilk_window_probe) asks the window to close, or it is killed.
 * One thread, no toolkit, nothing else loaded.
 *
 *   twilk_least_window PICTURE.jpg [WIDTH HEIGHT]     (default 1016 x 741)
 *
 * The pixels are the ones twilk shows: libjpeg-turbo's default decoding (the accurate integer
 * IDCT, fancy upsampling) into 0x00RRGGBB, the picture's top-left corner at the window's. */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <jpeglib.h> /* after stdio.h, which it needs */

struct error_exit {
  struct jpeg_error_mgr manager;
  jmp_buf jump;
};

static void leave(j_common_ptr info) {
  (*info->err->output_message)(info);
  longjmp(((struct error_exit*)info->err)->jump, 1);
}

static void die(const char* what) {
  fprintf(stderr, "twilk_least_window: %s\n", what);
  exit(1);
}

/* The whole file in memory, as twilk has its picture in memory. */
static unsigned char* read_file(const char* path, unsigned long* size) {
  FILE* file = fopen(path, "rb");
  if (file == NULL) die("cannot open the picture");
  fseek(file, 0, SEEK_END);
  long length = ftell(file);
  fseek(file, 0, SEEK_SET);
  if (length <= 0) die("the picture is empty");
  unsigned char* bytes = malloc((size_t)length);
  if (bytes == NULL || fread(bytes, 1, (size_t)length, file) != (size_t)length) die("cannot read the picture");
  fclose(file);
  *size = (unsigned long)length;
  return bytes;
}

/* Decodes the whole picture into rows of 32-bit 0x00RRGGBB pixels, as an X server of depth 24
 * takes them in a ZPixmap. */
static unsigned int* decode(const unsigned char* bytes, unsigned long size, int* width, int* height) {
  struct jpeg_decompress_struct info;
  struct error_exit error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = leave;
  if (setjmp(error.jump)) die("cannot decode the picture");
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  *width = (int)info.output_width;
  *height = (int)info.output_height;
  unsigned int* pixels = malloc((size_t)*width * (size_t)*height * 4);
  if (pixels == NULL) die("out of memory");
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = (JSAMPROW)(pixels + (size_t)info.output_scanline * (size_t)*width);
    jpeg_read_scanlines(&info, &row, 1);
    unsigned int* written = (unsigned int*)row;
    for (int x = 0; x < *width; ++x) written[x] &= 0x00FFFFFFu;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    fputs("usage: twilk_least_window PICTURE.jpg [WIDTH HEIGHT]\n", stderr);
    return 2;
  }
  const int client_width = argc == 4 ? atoi(argv[2]) : 1016;
  const int client_height = argc == 4 ? atoi(argv[3]) : 741;

  unsigned long size = 0;
  unsigned char* bytes = read_file(argv[1], &size);
  int width = 0;
  int height = 0;
  unsigned int* pixels = decode(bytes, size, &width, &height);
  free(bytes);

  Display* display = XOpenDisplay(NULL);
  if (display == NULL) die("cannot open the display");
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF) {
    die("the screen is not 24-bit true colour");
  }
  XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, (char*)pixels, (unsigned)width, (unsigned)height, 32,
                               width * 4);
  if (image == NULL) die("cannot make the image");
  image->byte_order = LSBFirst;

  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, (unsigned)client_width,
                                      (unsigned)client_height, 0, 0, BlackPixel(display, screen));
  XStoreName(display, window, "VESTRAN TWILK");
  const long pid = (long)getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  (const unsigned char*)&pid, 1);
  Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &delete_window, 1);
  XSelectInput(display, window, ExposureMask);
  GC gc = XCreateGC(display, window, 0, NULL);
  XMapWindow(display, window);

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == Expose) {
      /* Only what the picture covers of the exposed area; the rest is the window's black. */
      int x = event.xexpose.x;
      int y = event.xexpose.y;
      int right = event.xexpose.x + event.xexpose.width;
      int bottom = event.xexpose.y + event.xexpose.height;
      if (right > width) right = width;
      if (bottom > height) bottom = height;
      if (right > x && bottom > y) {
        XPutImage(display, window, gc, image, x, y, x, y, (unsigned)(right - x), (unsigned)(bottom - y));
        XFlush(display);
      }
    } else if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == delete_window) {
      break;
    }
  }
  XFreeGC(display, gc);
  XDestroyImage(image); /* frees the pixels too */
  XCloseDisplay(display);
  return 0;
}
