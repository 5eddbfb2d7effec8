// Any bytes pasted into a table: a block of numbers or the reason there is none, with its
// message; never an exception, a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "problem/TextBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char separator : {',', '.'}) {
    const kelvora::TextBlockResult result = kelvora::ParseTextBlock(text, separator);
    const bool read = result.status == kelvora::TextBlockStatus::Read;
    if (read != kelvora::TextBlockErrorText(result).empty()) std::abort();
    if (read && result.block.cells.size() != static_cast<std::size_t>(result.block.rows) *
                                                 static_cast<std::size_t>(result.block.columns))
      std::abort();
  }
  return 0;
}
