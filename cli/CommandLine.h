#pragma once

// The command line shared by kelvora-solve and kelvora-estimate: one FILE among options in
// any order, `--` ending the options, and options with a value as `--name V` or `--name=V`.

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// A command line that the command does not understand.
class EUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Takes the option at arguments[at], moving `at` past a value it consumes; returns false
// for an argument that is no option of the command.
using OptionTaker = std::function<bool(const std::vector<std::string>& arguments, std::size_t& at)>;

// Expects: the arguments after the program name. Returns the FILE: "-", an argument not
// starting with '-', or any argument after "--"; empty when none is given. Every other
// argument goes to `takeOption`.
// Fails: EUsageError for a second or empty FILE and for an option `takeOption` refuses.
std::string ParseCommandLine(const std::vector<std::string>& arguments,
                             const OptionTaker& takeOption);

// Returns the value of `option` at arguments[at], given as `option VALUE` (moving `at` to
// the value) or `option=VALUE`; nothing for any other argument.
// Fails: EUsageError(missing) when `option` ends the line.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& at,
                                       std::string_view option, std::string_view missing);

// Returns the decimal separator given to --separator: one printable character that neither
// a number nor the text format gives a meaning to.
// Fails: EUsageError naming the value otherwise.
char SeparatorFrom(const std::string& value);

// Returns the target return given to --target as the problem text writes it: a decimal point
// or comma, whatever the locale, turned into `separator`.
// Fails: EUsageError naming the value and saying whether it is no number or out of range.
std::string TargetFrom(const std::string& value, char separator);

}  // namespace kelvora
