#pragma once

#include <string>
#include <string_view>

namespace kelvora {

// A text from the input as a message shows it: characters that print as nothing or as
// something else (a byte-order mark, a no-break or thin space, a minus sign that looks like a
// hyphen, a zero-width joiner, ...) named as <U+FEFF>, control bytes and bytes of invalid
// UTF-8 written as \xNN, anything else as it is.
std::string VisibleText(std::string_view text);

// The found text of a message: VisibleText in double quotes (a quote or backslash inside
// escaped with a backslash), cut to a few dozen bytes of the input.
std::string QuotedText(std::string_view text);

}  // namespace kelvora
