// Any bytes as a problem file: read (the format told apart by content) or refused with the
// reader's error, never a crash, a hang or another exception; whatever reads is written in
// its format and reads back the same, and its numbers read or name their cell.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "problem/ProblemFile.h"
#include "problem/ProblemValues.h"

namespace {

void CheckRoundTrip(const kelvora::ProblemFile& file, char separator) {
  std::ostringstream out;
  if (!kelvora::WriteProblemFile(file.problem, file.format, separator, out)) std::abort();
  std::istringstream again(out.str());
  const kelvora::ProblemFile back = kelvora::ReadProblemFile(again, separator);
  // A table names the securities 1..N when the problem has no names.
  kelvora::Problem expected = file.problem;
  if (file.format == kelvora::ProblemFormat::Csv && expected.names.empty()) {
    for (int k = 1; k <= expected.count; ++k) expected.names.push_back(std::to_string(k));
  }
  if (back.format != file.format || !(back.problem == expected)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the reader's decimal separator, as the locale does.
  const char separator = size > 0 && (data[0] & 1) != 0 ? ',' : '.';
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  kelvora::ProblemFile file;
  try {
    file = kelvora::ReadProblemFile(in, separator);
  } catch (const kelvora::EProblemFileError&) {
    return 0;
  }
  CheckRoundTrip(file, separator);
  for (const auto rule : {kelvora::TNumberRule::Written, kelvora::TNumberRule::Typed}) {
    try {
      (void)kelvora::ReadProblemValues(file.problem, separator, rule);
    } catch (const kelvora::EProblemValueError& error) {
      (void)kelvora::ProblemCellMessage(error.Cell());
    }
  }
  return 0;
}
