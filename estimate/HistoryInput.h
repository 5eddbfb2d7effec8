#pragma once

// The text of a price history read from a stream whole, but with a bound: a history is read
// into memory at once, and no history comes near the size at which kelvora-solve stops
// reading a table (problem/ProblemFile.h), so the same bound serves both.

#include <cstdint>
#include <streambuf>
#include <string>

#include "problem/ProblemFile.h"

namespace kelvora {

inline constexpr std::int64_t kMaxHistoryBytes = kMaxCsvFileBytes;

enum class HistoryInputOutcome : std::uint8_t {
  Read,        // the whole text
  TooLarge,    // more than kMaxHistoryBytes; reading stopped there
  ReadFailed,  // the stream failed part-way (an I/O error of the device)
};

struct HistoryInput {
  HistoryInputOutcome outcome = HistoryInputOutcome::Read;
  // The whole text when read; what was read before the failure otherwise.
  std::string text;
  // The system's reason of a failed read («ошибка ввода-вывода», platform/SystemErrorText.h).
  std::string reason;
  // The line (from 1) the failed read had reached.
  std::int64_t line = 0;
};

// Reads `in` to its end, or up to the bound. A stream buffer that throws while reading (as a
// file buffer does on an I/O error) gives ReadFailed with its reason; std::bad_alloc is not
// caught. Chunk by chunk, so that an oversized input never sits in memory whole.
HistoryInput ReadHistoryInput(std::streambuf& in, std::int64_t maxBytes = kMaxHistoryBytes);

// "не удаётся прочитать NAME: …" for a failed or oversized input: the reason and the line
// reached («ошибка ввода-вывода на строке 3»), as the problem readers say it; `name` as it
// should be shown (a path, «prices.csv», «стандартный ввод»).
std::string HistoryInputFailureText(const HistoryInput& input, const std::string& name);

}  // namespace kelvora
