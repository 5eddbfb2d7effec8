// Any bytes as a price history: read, or refused with the estimate's own error naming the
// row and column; never a crash, a hang or another exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "estimate/EstimateError.h"
#include "estimate/PriceHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)kelvora::ReadPriceHistory(text);
  } catch (const kelvora::EEstimateError&) {
  }
  return 0;
}
