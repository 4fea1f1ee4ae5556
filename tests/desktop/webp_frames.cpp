// webp_frames FILE.webp [DIR]: decodes an animated WebP with libwebp's own decoder and prints
//   canvas WIDTH HEIGHT loop COUNT frames N
//   frame K end MILLISECONDS        (one line per frame: when it stops being shown)
// With DIR, also writes each whole frame, as shown, to DIR/frame-K.ppm (K from 1, three digits).
#include <webp/demux.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: webp_frames FILE.webp [DIR]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.eof() && in.fail()) {
    std::fprintf(stderr, "webp_frames: cannot read %s\n", argv[1]);
    return 1;
  }
  WebPData data = {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return 1;
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  WebPAnimInfo info;
  if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder, &info)) {
    std::fprintf(stderr, "webp_frames: %s is not a WebP animation\n", argv[1]);
    return 1;
  }
  std::printf("canvas %u %u loop %u frames %u\n", info.canvas_width, info.canvas_height, info.loop_count,
              info.frame_count);
  int status = 0;
  for (unsigned k = 1; WebPAnimDecoderHasMoreFrames(decoder); ++k) {
    uint8_t* rgba = nullptr;
    int end = 0;
    if (!WebPAnimDecoderGetNext(decoder, &rgba, &end)) {
      std::fprintf(stderr, "webp_frames: frame %u does not decode\n", k);
      status = 1;
      break;
    }
    std::printf("frame %u end %d\n", k, end);
    if (argc == 3) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame-%03u.ppm", k);
      std::ofstream out(std::string(argv[2]) + name, std::ios::binary);
      out << "P6\n" << info.canvas_width << ' ' << info.canvas_height << "\n255\n";
      const std::size_t pixels = static_cast<std::size_t>(info.canvas_width) * info.canvas_height;
      for (std::size_t i = 0; i < pixels; ++i) out.write(reinterpret_cast<const char*>(rgba + 4 * i), 3);
      if (!out) {
        std::fprintf(stderr, "webp_frames: cannot write %s%s\n", argv[2], name);
        status = 1;
        break;
      }
    }
  }
  WebPAnimDecoderDelete(decoder);
  return status;
}
