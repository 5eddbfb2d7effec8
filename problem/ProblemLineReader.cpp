/*
 * Reads a problem file through its stream buffer in 64 KiB chunks and hands out one line at a
 * time. NextByte refills the buffer through FillBuffer, and ReadRawLine cuts a line at LF, CR or
 * CRLF and counts it. NextLine drops the first line's byte-order mark, skips comments and blanks,
 * and refuses overlong lines. A failing device becomes EProblemReadError at the line reached,
 * which LineReached also works out for text read elsewhere.
 */
#include "problem/ProblemLineReader.h"

#include <string_view>
#include <system_error>

#include "platform/SystemErrorText.h"
#include "problem/Blanks.h"

namespace kelvora {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

EProblemReadError::EProblemReadError(const std::string& reason, std::int64_t line)
    : EProblemFileError(line > 0 ? reason + " на строке " + std::to_string(line) : reason),
      line_(line) {}

std::int64_t LineReached(std::string_view text) {
  if (text.empty()) return 0;
  std::int64_t line = 1;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n' || (text[k] == '\r' && k + 1 < text.size() && text[k + 1] != '\n')) ++line;
  }
  return line;
}

void ThrowReadError(const std::system_error& error, std::int64_t line) {
  throw EProblemReadError(SystemErrorText(error.code()), line);
}

std::streamsize ReadInput(std::streambuf& in, char* data, std::streamsize size,
                          std::int64_t lineReached) {
  try {
    return in.sgetn(data, size);
  } catch (const std::system_error& error) {
    ThrowReadError(error, lineReached);
  }
}

TProblemLineReader::TProblemLineReader(std::istream& in, std::int64_t linesBefore)
    : in_(in), buffer_(kChunkSize, '\0'), lineNumber_(linesBefore) {}

std::optional<TProblemLine> TProblemLineReader::NextLine(std::size_t maxLength) {
  std::string line;
  bool truncated = false;
  while (ReadRawLine(line, maxLength, truncated)) {
    if (lineNumber_ == 1) DropByteOrderMark(line);
    // Comments are checked before the length, so an overlong comment is skipped to its line end
    // instead of refused.
    if (!line.empty() && line.front() == '#') {
      if (truncated) SkipRestOfLine();
      continue;
    }
    // Measured after the mark is dropped; a truncated line is over the limit whatever its kept
    // size.
    if (truncated || line.size() > maxLength) {
      throw EProblemFileError("строка " + std::to_string(lineNumber_) + ": длиннее " +
                              std::to_string(maxLength) + " байт");
    }
    if (IsBlank(line)) continue;
    return TProblemLine{lineNumber_, std::move(line)};
  }
  return std::nullopt;
}

bool TProblemLineReader::ReadRawLine(std::string& line, std::size_t maxLength, bool& truncated) {
  line.clear();
  truncated = false;
  // Room for a byte-order mark, which does not count against the limit, and one byte more.
  // Reading stops there, so an endless line without a line end is refused at once.
  const std::size_t keep = maxLength + kByteOrderMark.size() + 1;
  char byte = '\0';
  bool any = false;
  while (NextByte(byte)) {
    any = true;
    if (byte == '\n') break;
    if (byte == '\r') {
      SkipLineFeed();
      break;
    }
    line.push_back(byte);
    // With maxLength 100, keep is 104 and reading stops at the 105th byte.
    if (line.size() > keep) {
      truncated = true;
      break;
    }
  }
  // A last line without a line end still counts.
  if (any) ++lineNumber_;
  return any;
}

void TProblemLineReader::SkipRestOfLine() {
  char byte = '\0';
  while (NextByte(byte)) {
    if (byte == '\n') return;
    if (byte == '\r') {
      SkipLineFeed();
      return;
    }
  }
}

void TProblemLineReader::SkipLineFeed() {
  // A CR ending one chunk may have its LF at the start of the next, hence the refill.
  if (position_ == filled_ && !FillBuffer()) return;
  if (buffer_[position_] == '\n') ++position_;
}

bool TProblemLineReader::NextByte(char& byte) {
  if (position_ == filled_ && !FillBuffer()) return false;
  byte = buffer_[position_++];
  return true;
}

// On failure, the line reported is the one after the last counted, or 0 before any byte came.
bool TProblemLineReader::FillBuffer() {
  position_ = 0;
  filled_ = 0;
  // Once the input has ended, it is not read again.
  if (ended_ || in_.rdbuf() == nullptr) return false;
  // Reading the buffer itself lets a device's error through with its reason, which the
  // stream would swallow into its bad bit.
  const std::streamsize got =
      ReadInput(*in_.rdbuf(), buffer_.data(), static_cast<std::streamsize>(buffer_.size()),
                anyRead_ ? lineNumber_ + 1 : 0);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  anyRead_ = true;
  filled_ = static_cast<std::size_t>(got);
  return true;
}

void TProblemLineReader::DropByteOrderMark(std::string& line) const {
  if (std::string_view(line).starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
}

}  // namespace kelvora
