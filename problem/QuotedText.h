#pragma once

#include <string>
#include <string_view>

namespace kelvora {

// A text from the input made safe to print in a message: in double quotes, control bytes and
// bytes of invalid UTF-8 written as \xNN, cut to a few dozen characters.
std::string QuotedText(std::string_view text);

}  // namespace kelvora
