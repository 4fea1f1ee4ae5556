/*
 * Turns a run's chosen cycles into an animated WebP through libwebp's animation encoder. Create
 * checks the size and options and sets up one encoder and one reusable ARGB picture. AddCycle
 * copies each chosen cycle's pixels into that picture and hands it to the encoder with a
 * timestamp. Write then closes the animation with a final hold and writes the assembled bytes,
 * once, after the last cycle is in.
 */
#include "app/animation_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <cmath>
#include <string>

namespace twilk {

// Owns the libwebp objects; the picture is initialised at construction so that the destructor can
// free it whichever step Create stops at.
struct AnimationWriter::Encoder {
  WebPAnimEncoder* animation = nullptr;
  WebPPicture picture;
  WebPConfig config;

  Encoder() { WebPPictureInit(&picture); }
  ~Encoder() {
    WebPPictureFree(&picture);
    WebPAnimEncoderDelete(animation);
  }
};

namespace {

// Example: ("a frame was refused", "x") gives "Cannot encode the animation: a frame was refused
// (x)"; a null or empty detail adds no brackets.
RunError EncoderError(const char* what, const char* detail) {
  std::string description = std::string("Cannot encode the animation: ") + what;
  if (detail != nullptr && *detail != '\0') description += std::string(" (") + detail + ")";
  return RunError{error::kDeviceError, description};
}

}  // namespace

Result<std::unique_ptr<AnimationWriter>> AnimationWriter::Create(int width, int height, AnimationOptions options) {
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    return RunError{error::kInvalidArgument, "An animation is 1 to " + std::to_string(kLargestSide) +
                                                 " pixels a side, not " + std::to_string(width) + "x" +
                                                 std::to_string(height)};
  }
  // The negated range test also turns away a quality that is NaN.
  if (options.every < 1 || !(options.quality >= 0 && options.quality <= 100)) return error::InvalidArgument();

  auto encoder = std::make_unique<Encoder>();
  WebPAnimEncoderOptions animation_options;
  if (!WebPAnimEncoderOptionsInit(&animation_options) || !WebPConfigInit(&encoder->config)) {
    return EncoderError("libwebp is not the version the program was built with", nullptr);
  }
  animation_options.anim_params.loop_count = 0;  // for ever
  encoder->config.lossless = options.lossless ? 1 : 0;
  encoder->config.quality = options.quality;
  if (!WebPValidateConfig(&encoder->config)) return error::InvalidArgument();

  encoder->animation = WebPAnimEncoderNew(width, height, &animation_options);
  if (encoder->animation == nullptr) return error::OutOfMemory();
  // With use_argb and the size set, WebPPictureAlloc gives the ARGB buffer that AddCycle fills row
  // by row.
  encoder->picture.use_argb = 1;
  encoder->picture.width = width;
  encoder->picture.height = height;
  if (!WebPPictureAlloc(&encoder->picture)) return error::OutOfMemory();
  return std::unique_ptr<AnimationWriter>(new AnimationWriter(std::move(encoder), options));
}

AnimationWriter::AnimationWriter(std::unique_ptr<Encoder> encoder, AnimationOptions options)
    : encoder_(std::move(encoder)), options_(options) {}

AnimationWriter::~AnimationWriter() = default;

// Milliseconds since the first frame added, not since cycle 1: with frames from cycle 1, cycle 34
// is at round(33 × 10000 / 331) = 997.
int AnimationWriter::Timestamp(int cycle) const {
  return static_cast<int>(std::lround((cycle - first_cycle_) * kMillisecondsPerCycle));
}

Status AnimationWriter::AddCycle(const PixelBuffer& pixels, int cycle, bool last) {
  // With every = 3, cycles 3, 6, 9 and so on are kept, plus the run's last cycle whatever its
  // number.
  if (!last && cycle % options_.every != 0) return {};
  WebPPicture& picture = encoder_->picture;
  if (pixels.width() != picture.width || pixels.height() != picture.height) return error::InvalidArgument();
  // last_cycle_ stays 0 until a frame is added, so the first frame added fixes the zero of the
  // timestamps.
  if (last_cycle_ == 0) first_cycle_ = cycle;
  last_cycle_ = cycle;

  // Our pixels are 0x00RRGGBB; WebP's are 0xAARRGGBB.
  for (int y = 0; y < pixels.height(); ++y) {
    const std::uint32_t* from = pixels.Row(y);
    std::uint32_t* to = picture.argb + static_cast<std::ptrdiff_t>(y) * picture.argb_stride;
    for (int x = 0; x < pixels.width(); ++x) to[x] = from[x] | 0xFF000000u;
  }
  if (!WebPAnimEncoderAdd(encoder_->animation, &picture, Timestamp(cycle), &encoder_->config)) {
    return EncoderError("a frame was refused", WebPAnimEncoderGetError(encoder_->animation));
  }
  return {};
}

Status AnimationWriter::Write(std::FILE* file, const char* name) {
  if (last_cycle_ == 0) return EncoderError("the run has no frames", nullptr);
  WebPAnimEncoder* animation = encoder_->animation;
  // A null frame ends the stream for libwebp; its timestamp sets how long the last real frame
  // shows, here its own time plus the hold.
  if (!WebPAnimEncoderAdd(animation, nullptr, Timestamp(last_cycle_) + kFinalHoldMilliseconds, nullptr)) {
    return EncoderError("the last frame was refused", WebPAnimEncoderGetError(animation));
  }
  WebPData data;
  WebPDataInit(&data);
  if (!WebPAnimEncoderAssemble(animation, &data)) {
    return EncoderError("the frames could not be put together", WebPAnimEncoderGetError(animation));
  }
  const bool written = std::fwrite(data.bytes, 1, data.size, file) == data.size && std::fflush(file) == 0;
  // The compressed bytes are freed whether or not they reached the file.
  WebPDataClear(&data);
  if (!written) return RunError{error::kDeviceError, std::string("Cannot write ") + name};
  return {};
}

}  // namespace twilk
