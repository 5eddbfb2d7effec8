#pragma once

// Spaces and tabs around a field or on an empty line: every reader of problem files, tables
// and pasted blocks ignores them.

#include <string_view>

namespace kelvora {

inline bool IsBlankChar(char c) {
  return c == ' ' || c == '\t';
}

// The text without its leading and trailing spaces and tabs.
inline std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

// True for a text of spaces and tabs only, the empty text too.
inline bool IsBlank(std::string_view text) {
  return Trimmed(text).empty();
}

}  // namespace kelvora
