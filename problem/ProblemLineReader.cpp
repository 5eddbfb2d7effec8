#include "problem/ProblemLineReader.h"

#include <string_view>

#include "problem/Blanks.h"

namespace kelvora {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

TProblemLineReader::TProblemLineReader(std::istream& in, std::int64_t linesBefore)
    : in_(in), buffer_(kChunkSize, '\0'), lineNumber_(linesBefore) {}

std::optional<TProblemLine> TProblemLineReader::NextLine(std::size_t maxLength) {
  std::string line;
  bool truncated = false;
  while (ReadRawLine(line, maxLength, truncated)) {
    if (lineNumber_ == 1) DropByteOrderMark(line);
    if (!truncated && !line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '#') {
      if (truncated) SkipRestOfLine();
      continue;
    }
    if (truncated || line.size() > maxLength) {
      throw EProblemFileError("line " + std::to_string(lineNumber_) + ": longer than " +
                              std::to_string(maxLength) + " bytes");
    }
    if (IsBlank(line)) continue;
    return TProblemLine{lineNumber_, std::move(line)};
  }
  return std::nullopt;
}

bool TProblemLineReader::ReadRawLine(std::string& line, std::size_t maxLength, bool& truncated) {
  line.clear();
  truncated = false;
  // Room for a byte-order mark and a CR, which do not count against the limit. Reading stops
  // there, so an endless line without a newline is refused at once.
  const std::size_t keep = maxLength + kByteOrderMark.size() + 1;
  char byte = '\0';
  bool any = false;
  while (NextByte(byte)) {
    any = true;
    if (byte == '\n') break;
    line.push_back(byte);
    if (line.size() > keep) {
      truncated = true;
      break;
    }
  }
  if (any) ++lineNumber_;
  return any;
}

void TProblemLineReader::SkipRestOfLine() {
  char byte = '\0';
  while (NextByte(byte) && byte != '\n') {
  }
}

bool TProblemLineReader::NextByte(char& byte) {
  if (position_ == filled_ && !FillBuffer()) return false;
  byte = buffer_[position_++];
  return true;
}

bool TProblemLineReader::FillBuffer() {
  position_ = 0;
  filled_ = 0;
  if (!in_.good()) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  if (in_.bad()) throw EProblemFileError("the input cannot be read");
  filled_ = static_cast<std::size_t>(in_.gcount());
  return filled_ > 0;
}

void TProblemLineReader::DropByteOrderMark(std::string& line) const {
  if (std::string_view(line).starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
}

}  // namespace kelvora
