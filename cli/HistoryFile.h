#pragma once

// The text of a price history named on a command line: a file, or standard input for "-".

#include <istream>
#include <optional>
#include <string>

namespace kelvora {

struct HistoryFileText {
  // The whole text; nothing when it could not be read.
  std::optional<std::string> text;
  // Why not: «не удаётся открыть FILE: …», «не удаётся прочитать FILE: …» with the system's
  // reason and the line reached, or the bound of kMaxHistoryBytes.
  std::string failure;
};

// "стандартный ввод" for "-", else the file as given.
std::string HistoryInputName(const std::string& file);

// Reads `file` ("-": `standardInput`) up to kMaxHistoryBytes; a file known to be larger is
// refused before it is read. Fails: std::bad_alloc only.
HistoryFileText ReadHistoryFile(const std::string& file, std::istream& standardInput);

}  // namespace kelvora
