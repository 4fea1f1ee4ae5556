#include "animation/run_trace.h"

#include <string>

#include "animation/exclamation_schedule.h"

namespace twilk {
namespace {

int RowOf(std::string_view text) {
  for (std::size_t i = 0; i < ExclamationSchedule.size(); ++i) {
    if (ExclamationSchedule[i].text == text) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

}  // namespace

TraceSurface::TraceSurface(DrawingSurface& inner, const RandomSource& random, std::FILE* out)
    : inner_(&inner), random_(&random), out_(out) {}

void TraceSurface::Write(int count) {
  if (count < 0) write_failed_ = true;
}

Status TraceSurface::Begin(int line_height) {
  const auto width = inner_->SurfaceWidth();
  if (!width.ok()) return width.error();
  const auto height = inner_->SurfaceHeight();
  if (!height.ok()) return height.error();
  reseeds_at_start_ = random_->reseeds();
  cycle_ = 0;
  Write(std::fprintf(out_, "{\"op\":\"run\",\"width\":%.9g,\"height\":%.9g,\"line_height\":%d}\n",
                     static_cast<double>(width.value()), static_cast<double>(height.value()), line_height));
  return {};
}

Result<Colour> TraceSurface::ColourAt(float x, float y) {
  sample_x_ = x;
  sample_y_ = y;
  return inner_->ColourAt(x, y);
}

Status TraceSurface::DrawCircle(float cx, float cy, float radius, Colour colour) {
  ++cycle_;
  Status drawn = inner_->DrawCircle(cx, cy, radius, colour);
  Write(std::fprintf(out_,
                     "{\"op\":\"circle\",\"cycle\":%d,\"radius\":%.9g,\"cx\":%.9g,\"cy\":%.9g,\"sample_x\":%.9g,"
                     "\"sample_y\":%.9g,\"colour\":%d,\"reseeds\":%llu}\n",
                     cycle_, static_cast<double>(radius), static_cast<double>(cx), static_cast<double>(cy),
                     static_cast<double>(sample_x_), static_cast<double>(sample_y_), colour.Packed(),
                     static_cast<unsigned long long>(random_->reseeds() - reseeds_at_start_)));
  return drawn;
}

Status TraceSurface::PrintText(std::string_view text, TextEnding ending) {
  const PrintPosition at = inner_->CurrentPrintPosition();
  const auto width = inner_->TextWidth(text);
  if (!width.ok()) return width.error();
  Status printed = inner_->PrintText(text, ending);
  Write(std::fprintf(out_, "{\"op\":\"text\",\"cycle\":%d,\"row\":%d,\"x\":%.9g,\"y\":%.9g,\"width\":%.9g,\"text\":%s,"
                     "\"ending\":\"%s\"}\n",
                     cycle_, RowOf(text), static_cast<double>(at.x), static_cast<double>(at.y),
                     static_cast<double>(width.value()), JsonString(text).c_str(),
                     ending == EndsLine ? "EndsLine" : "Continues"));
  return printed;
}

}  // namespace twilk
