#include "problem/QuotedText.h"

#include <cstddef>
#include <cstdio>

namespace kelvora {

namespace {

constexpr std::size_t kMaxShownBytes = 40;

// Length of the valid UTF-8 sequence starting at text[at], or 0 if there is none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string Escaped(unsigned char byte) {
  char code[8];
  std::snprintf(code, sizeof code, "\\x%02X", byte);
  return code;
}

}  // namespace

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  std::size_t at = 0;
  while (at < text.size() && at < kMaxShownBytes) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t sequence = byte >= 0x80 ? Utf8SequenceLength(text, at) : 0;
    if (byte >= 0x20 && byte < 0x7F) {
      if (byte == '"' || byte == '\\') quoted += '\\';
      quoted += static_cast<char>(byte);
      ++at;
    } else if (sequence > 0) {
      quoted.append(text.substr(at, sequence));
      at += sequence;
    } else {
      quoted += Escaped(byte);
      ++at;
    }
  }
  quoted += '"';
  if (at < text.size()) quoted += "...";
  return quoted;
}

}  // namespace kelvora
