#include "problem/QuotedText.h"

#include <cstddef>
#include <cstdint>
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
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

std::uint32_t CodePoint(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  std::uint32_t value = sequence.size() == 2   ? lead & 0x1Fu
                        : sequence.size() == 3 ? lead & 0x0Fu
                                               : lead & 0x07u;
  for (std::size_t k = 1; k < sequence.size(); ++k)
    value = (value << 6) | (static_cast<unsigned char>(sequence[k]) & 0x3Fu);
  return value;
}

struct CodeRange {
  std::uint32_t first;
  std::uint32_t last;
};

// Characters that a reader of a message cannot see, or would take for another: C1 controls,
// spaces other than the ASCII one, zero-width and direction marks, format characters,
// variation selectors, and the dashes, minus signs, commas and points that look like the
// ones a number is written with.
constexpr CodeRange kUnseen[] = {
    {0x0080, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F},   {0x061C, 0x061C}, {0x066B, 0x066C},
    {0x115F, 0x1160}, {0x1680, 0x1680}, {0x180E, 0x180E},   {0x2000, 0x2015}, {0x201A, 0x201A},
    {0x2024, 0x2024}, {0x2028, 0x202F}, {0x205F, 0x206F},   {0x2212, 0x2212}, {0x3000, 0x3000},
    {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFE63, 0xFE63},   {0xFEFF, 0xFEFF}, {0xFF0B, 0xFF19},
    {0xFFA0, 0xFFA0}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE0FFF},
};

bool IsUnseen(std::uint32_t code) {
  for (const CodeRange& range : kUnseen)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

std::string Escaped(unsigned char byte) {
  char code[8];
  std::snprintf(code, sizeof code, "\\x%02X", byte);
  return code;
}

std::string Named(std::uint32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(code));
  return name;
}

// Appends the character at text[at] as a message shows it and returns the bytes it took.
std::size_t AppendVisible(std::string_view text, std::size_t at, bool inQuotes, std::string& out) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte >= 0x20 && byte < 0x7F) {
    if (inQuotes && (byte == '"' || byte == '\\')) out += '\\';
    out += static_cast<char>(byte);
    return 1;
  }
  const std::size_t sequence = byte >= 0x80 ? Utf8SequenceLength(text, at) : 0;
  if (sequence == 0) {
    out += Escaped(byte);
    return 1;
  }
  const std::string_view character = text.substr(at, sequence);
  const std::uint32_t code = CodePoint(character);
  if (IsUnseen(code)) {
    out += Named(code);
  } else {
    out.append(character);
  }
  return sequence;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string visible;
  for (std::size_t at = 0; at < text.size();) at += AppendVisible(text, at, false, visible);
  return visible;
}

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  std::size_t at = 0;
  while (at < text.size() && at < kMaxShownBytes) at += AppendVisible(text, at, true, quoted);
  quoted += '"';
  if (at < text.size()) quoted += "...";
  return quoted;
}

}  // namespace kelvora
