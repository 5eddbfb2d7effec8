#include "cli/CommandLine.h"

namespace kelvora {

std::string ParseCommandLine(const std::vector<std::string>& arguments,
                             const OptionTaker& takeOption) {
  std::string file;
  bool optionsEnded = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
      if (!file.empty()) throw EUsageError("more than one FILE: \"" + argument + "\"");
      if (argument.empty()) throw EUsageError("FILE is empty");
      file = argument;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (!takeOption(arguments, at)) {
      throw EUsageError("unknown option \"" + argument + "\"");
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
  if (argument.starts_with(option) && argument.size() > option.size() &&
      argument[option.size()] == '=') {
    return argument.substr(option.size() + 1);
  }
  return std::nullopt;
}

}  // namespace kelvora
