/*
 * Gets a history's text from a named file or from standard input for "-". Both paths end in
 * ReadFrom, which reads through ReadHistoryInput so the byte bound and failure texts are the same.
 * For a file, a directory is refused by name, and an open failure gives the system's reason. A
 * size known to be over kMaxHistoryBytes is refused before any byte is read.
 */
#include "cli/HistoryFile.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "estimate/HistoryInput.h"
#include "platform/SystemErrorText.h"

namespace kelvora {

namespace {

// Reads from the stream's buffer. Any outcome other than Read becomes HistoryInputFailureText with
// the input's display name.
HistoryFileText ReadFrom(std::istream& in, const std::string& file) {
  HistoryInput input = ReadHistoryInput(*in.rdbuf());
  if (input.outcome != HistoryInputOutcome::Read) {
    return {std::nullopt, HistoryInputFailureText(input, HistoryInputName(file))};
  }
  return {std::move(input.text), {}};
}

}  // namespace

std::string HistoryInputName(const std::string& file) {
  return file == "-" ? std::string("стандартный ввод") : file;
}

HistoryFileText ReadHistoryFile(const std::string& file, std::istream& standardInput) {
  if (file == "-") return ReadFrom(standardInput, file);
  std::error_code error;
  // Uses the error_code overload, so a check that fails does not throw; the code just goes on to
  // the open.
  if (std::filesystem::is_directory(file, error)) {
    return {std::nullopt, "не удаётся прочитать " + file + ": это каталог"};
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return {std::nullopt, "не удаётся открыть " + file + ": " + SystemErrorText(errno)};
  // If file_size fails, `error` is set and the check is skipped, leaving the bound to the read
  // itself.
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (!error && size > static_cast<std::uintmax_t>(kMaxHistoryBytes)) {
    // Builds a TooLarge outcome so that the message matches the one for a stream that overruns the
    // bound while being read.
    HistoryInput tooLarge;
    tooLarge.outcome = HistoryInputOutcome::TooLarge;
    return {std::nullopt, HistoryInputFailureText(tooLarge, file)};
  }
  return ReadFrom(stream, file);
}

}  // namespace kelvora
