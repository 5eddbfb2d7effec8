#pragma once

#include <stdexcept>
#include <string>

namespace kelvora {

// Base of the failures that the window shows in its standard error box.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that cannot be read as a number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace kelvora
