#include "estimate/HistoryInput.h"

#include <algorithm>
#include <ios>
#include <new>
#include <system_error>
#include <vector>

#include "platform/SystemErrorText.h"
#include "problem/ProblemLineReader.h"

namespace kelvora {

namespace {

constexpr std::streamsize kChunkBytes = 1 << 16;

// The system's reason where the failure carries an error code, else the buffer's own words.
std::string ReasonOf(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const std::system_error*>(&error))
    return SystemErrorText(failure->code());
  return error.what();
}

// The bytes left in `in` when it can tell (a file; not a pipe), so that the text is allocated
// once instead of growing by doubling, each step a fresh copy onto fresh pages.
std::int64_t BytesLeft(std::streambuf& in) {
  try {
    const auto at = in.pubseekoff(0, std::ios::cur, std::ios::in);
    if (at < 0) return 0;
    const auto end = in.pubseekoff(0, std::ios::end, std::ios::in);
    if (in.pubseekpos(at, std::ios::in) != at || end < at) return 0;
    return static_cast<std::int64_t>(end - at);
  } catch (const std::exception&) {
    return 0;  // the read itself will report the device's failure
  }
}

}  // namespace

// One character at a time where the buffer must read from its device, so that a failure there
// loses nothing already read (the line reached is exact); what the buffer holds, in blocks.
HistoryInput ReadHistoryInput(std::streambuf& in, std::int64_t maxBytes) {
  using Traits = std::streambuf::traits_type;
  HistoryInput input;
  input.text.reserve(static_cast<std::size_t>(std::min(BytesLeft(in), maxBytes)));
  std::vector<char> chunk(static_cast<std::size_t>(kChunkBytes));
  for (;;) {
    std::streamsize got = 0;
    try {
      const Traits::int_type next = in.sbumpc();
      if (Traits::eq_int_type(next, Traits::eof())) return input;
      chunk[0] = Traits::to_char_type(next);
      const std::streamsize buffered = std::min(in.in_avail(), kChunkBytes - 1);
      got = 1 + (buffered > 0 ? in.sgetn(chunk.data() + 1, buffered) : 0);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      input.outcome = HistoryInputOutcome::ReadFailed;
      input.reason = ReasonOf(error);
      // Nothing read yet is still the first line.
      input.line = std::max<std::int64_t>(1, LineReached(input.text));
      return input;
    }
    if (static_cast<std::int64_t>(input.text.size()) + got > maxBytes) {
      input.outcome = HistoryInputOutcome::TooLarge;
      return input;
    }
    input.text.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

std::string HistoryInputFailureText(const HistoryInput& input, const std::string& name) {
  const std::string start = "не удаётся прочитать " + name + ": ";
  switch (input.outcome) {
    case HistoryInputOutcome::TooLarge:
      return start + "больше " + std::to_string(kMaxHistoryBytes >> 20) +
             " МиБ, это не история цен";
    case HistoryInputOutcome::ReadFailed:
      return start + input.reason + " на строке " + std::to_string(input.line);
    case HistoryInputOutcome::Read:
      break;
  }
  return {};
}

}  // namespace kelvora
