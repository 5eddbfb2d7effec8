// Any bytes as a spreadsheet table: the CSV reader and the problem's layout read it or
// refuse it with a message naming the line and field; never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "problem/CsvTable.h"
#include "problem/ProblemCsvFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)kelvora::ReadCsvTable(text);
  } catch (const kelvora::ECsvError&) {
  }
  try {
    (void)kelvora::ReadProblemCsvFile(text, ',');
  } catch (const kelvora::EProblemFileError&) {
  }
  return 0;
}
