#pragma once

// The system's reason for a failed read or write, in the program's language.

#include <string>
#include <system_error>

namespace kelvora {

// The reason an error code gives: «ошибка ввода-вывода» for EIO, «на диске нет места» for
// ENOSPC and so on; a code without a text of its own is named by its number.
std::string SystemErrorText(const std::error_code& error);
// The same for an errno value.
std::string SystemErrorText(int errnoValue);

}  // namespace kelvora
