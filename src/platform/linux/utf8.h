// UTF-8 as every Linux text path reads it: the window's face and the error boxes alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace twilk {

// The character of UTF-8 text that starts at `at`, which moves past it. A byte that starts no
// well-formed sequence (a stray continuation, an overlong form, a surrogate, past U+10FFFF, a
// sequence cut short) is one U+FFFD, as a shaper takes it.
inline char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) -> char32_t { return static_cast<unsigned char>(text[i]); };
  const char32_t lead = byte(at);
  // The sequence's length, the lead byte's payload and the least character it may carry.
  std::size_t length = 1;
  char32_t code = lead;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    least = 0x10000;
  } else if (lead >= 0x80) {
    length = 0;
  }
  bool well_formed = length > 0 && at + length <= text.size();
  for (std::size_t i = 1; well_formed && i < length; ++i) {
    well_formed = (byte(at + i) & 0xC0) == 0x80;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  well_formed = well_formed && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  if (!well_formed) {
    ++at;
    return 0xFFFD;
  }
  at += length;
  return code;
}

// The whole of `text`, malformed bytes each one U+FFFD.
inline std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) out.push_back(NextCodePoint(text, at));
  return out;
}

}  // namespace twilk
