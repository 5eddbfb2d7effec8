/*
 * Parses the shared command line. ParseCommandLine walks the arguments once, handing every option
 * to the command's taker and keeping a single FILE, while OptionValue, SeparatorFrom and
 * TargetFrom read and check the values those takers pick up.
 */
#include "cli/CommandLine.h"

#include "platform/NumberText.h"
#include "problem/ProblemValues.h"

namespace kelvora {

std::string ParseCommandLine(const std::vector<std::string>& arguments,
                             const OptionTaker& takeOption) {
  std::string file;
  bool optionsEnded = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // "-" counts as FILE even though it starts with '-', and after "--" every argument does, so
    // "-- -x" names the file "-x".
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      if (!file.empty()) throw EUsageError("больше одного FILE: \"" + argument + "\"");
      if (argument.empty()) throw EUsageError("FILE пуст");
      file = argument;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (!takeOption(arguments, at)) {
      throw EUsageError("неизвестный параметр \"" + argument + "\"");
    }
  }
  return file;
}

std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& at,
                                       std::string_view option, std::string_view missing) {
  const std::string& argument = arguments[at];
  if (argument == option) {
    if (at + 1 == arguments.size()) throw EUsageError(std::string(missing));
    return arguments[++at];
  }
  // "--window=20" gives "20" and "--window=" gives an empty value, while "--windows" matches
  // neither form.
  if (argument.starts_with(option) && argument.size() > option.size() &&
      argument[option.size()] == '=') {
    return argument.substr(option.size() + 1);
  }
  return std::nullopt;
}

namespace {

// A separator must not be a character that a number or the file layout already gives a
// meaning to: digits, signs, the exponent letter, field and comment marks, blanks.
bool IsUsableSeparator(char c) {
  constexpr std::string_view kTaken = "+-eE;#";
  // Space, control characters, DEL and any byte outside ASCII fail this test.
  const bool printableAscii = c > ' ' && c < '\x7F';
  const bool digit = c >= '0' && c <= '9';
  return printableAscii && !digit && kTaken.find(c) == std::string_view::npos;
}

}  // namespace

char SeparatorFrom(const std::string& value) {
  if (value.size() != 1) {
    throw EUsageError("--separator: нужен один символ, а не \"" + value + "\"");
  }
  if (!IsUsableSeparator(value.front())) {
    throw EUsageError("--separator \"" + value +
                      "\": разделитель должен быть печатным символом, но не цифрой, знаком, "
                      "'e', 'E', ';' или '#'");
  }
  return value.front();
}

std::string TargetFrom(const std::string& value, char separator) {
  // Read as a problem file reads its target, with the same words for what is wrong.
  const TWrittenNumber number = ReadWrittenNumber(value, separator);
  if (number.status != TFloatText::Number) {
    throw EUsageError("--target: " +
                      ProblemCellMessage({ProblemCell::Kind::TargetReturn, 0, 0, value}));
  }
  return number.text;
}

}  // namespace kelvora
