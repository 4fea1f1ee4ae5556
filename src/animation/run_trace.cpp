/*
 * Writes a run as JSON lines to out_, one object per report, with floats printed to nine
 * significant digits so each reads back as the same float. A failed fprintf does not stop the run:
 * Write only sets write_failed_, and the handlers still return success.
 */
#include "animation/run_trace.h"

#include <string>


namespace twilk {
namespace {

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      // Eight bytes hold the six escape characters and the terminator.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

}  // namespace

void RunTrace::Write(int count) {
  if (count < 0) write_failed_ = true;
}

void RunTrace::Begin(float width, float height, int line_height) {
  // Circle lines report reseeds counted from this point, so Begin is to be called before the run
  // it traces.
  reseeds_at_start_ = random_->reseeds();
  Write(std::fprintf(out_, "{\"op\":\"run\",\"width\":%.9g,\"height\":%.9g,\"line_height\":%d}\n",
                     static_cast<double>(width), static_cast<double>(height), line_height));
}

Status RunTrace::CircleDrawn(const CircleReport& circle) {
  Write(std::fprintf(out_,
                     "{\"op\":\"circle\",\"cycle\":%d,\"radius\":%.9g,\"cx\":%.9g,\"cy\":%.9g,\"sample_x\":%.9g,"
                     "\"sample_y\":%.9g,\"colour\":%d,\"reseeds\":%llu}\n",
                     circle.cycle, static_cast<double>(circle.radius), static_cast<double>(circle.centre_x),
                     static_cast<double>(circle.centre_y), static_cast<double>(circle.sample_x),
                     static_cast<double>(circle.sample_y), circle.colour.Packed(),
                     static_cast<unsigned long long>(random_->reseeds() - reseeds_at_start_)));
  return {};
}

Status RunTrace::RowPrinted(const RowReport& row) {
  Write(std::fprintf(out_, "{\"op\":\"text\",\"cycle\":%d,\"row\":%d,\"x\":%.9g,\"y\":%.9g,\"width\":%.9g,\"text\":%s,"
                     "\"ending\":\"%s\"}\n",
                     row.cycle, row.row, static_cast<double>(row.at.x), static_cast<double>(row.at.y),
                     static_cast<double>(row.width), JsonString(row.text).c_str(),
                     row.ending == EndsLine ? "EndsLine" : "Continues"));
  return {};
}

}  // namespace twilk
