#include "problem/ProblemFile.h"

#include <algorithm>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "problem/CsvTable.h"
#include "problem/ProblemCsvFile.h"
#include "problem/ProblemLineReader.h"

namespace kelvora {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Bytes read to tell the format; a file that starts with more blank or comment lines than
// this is a text file, as only that format has comments.
constexpr std::size_t kMaxDetectionBytes = 64 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

// The bytes already taken from a stream to tell its format, then the rest of the stream:
// the text reader reads the file from its first byte, in its bounded chunks, as always.
class PrefixedStreamBuf : public std::streambuf {
 public:
  PrefixedStreamBuf(std::string prefix, std::streambuf* rest)
      : prefix_(std::move(prefix)), rest_(rest), buffer_(kChunkBytes) {
    setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::streamsize got =
        rest_->sgetn(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    if (got <= 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
    return traits_type::to_int_type(*gptr());
  }

  // One buffer at a time: the bytes already here are handed over before the source is read
  // again, so that a failing source never takes them with it.
  std::streamsize xsgetn(char* data, std::streamsize size) override {
    if (size <= 0) return 0;
    if (gptr() == egptr() && traits_type::eq_int_type(underflow(), traits_type::eof())) return 0;
    const std::streamsize now = std::min<std::streamsize>(size, egptr() - gptr());
    std::copy(gptr(), gptr() + now, data);
    gbump(static_cast<int>(now));
    return now;
  }

 private:
  std::string prefix_;
  std::streambuf* rest_;
  std::vector<char> buffer_;
};

// What a count may hold, a malformed one too, and the blanks around it.
bool IsCountChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ' ' || c == '\t' ||
         c == ';' || c == ',';
}

// Reads from `in` until the format is known, at the end of the first line that is neither
// blank nor a comment at the latest: a table's first line has a delimiter and text that no
// count holds ("Бумага;A;B"); anything else goes to the text reader, which names what is
// wrong with a count. `prefix` receives every byte read.
ProblemFormat DetectFormat(std::streambuf& in, std::string& prefix) {
  bool lineStart = true;
  bool inComment = false;
  bool inFirstLine = false;
  bool hasDelimiter = false;
  bool hasText = false;
  const auto decided = [&] {
    return hasDelimiter && hasText ? ProblemFormat::Csv : ProblemFormat::Text;
  };
  while (prefix.size() < kMaxDetectionBytes) {
    const std::streambuf::int_type next = in.sbumpc();
    if (next == std::streambuf::traits_type::eof()) break;
    const char c = std::streambuf::traits_type::to_char_type(next);
    prefix += c;
    if (prefix.size() <= kByteOrderMark.size() && kByteOrderMark.starts_with(prefix)) continue;
    // A lone CR ends a line as LF does; after CRLF the LF ends a blank line.
    if (c == '\n' || c == '\r') {
      if (inFirstLine) break;
      lineStart = true;
      inComment = false;
      continue;
    }
    if (inComment) continue;
    const bool first = lineStart;
    lineStart = false;
    if (first && c == '#') {
      inComment = true;
      continue;
    }
    if (c == ' ') continue;
    inFirstLine = inFirstLine || c != '\t';
    hasDelimiter = hasDelimiter || c == ';' || c == ',' || c == '\t';
    hasText = hasText || !IsCountChar(c);
    if (decided() == ProblemFormat::Csv) break;
  }
  return decided();
}

ProblemFormat DetectFormatReading(std::streambuf& in, std::string& prefix) {
  try {
    return DetectFormat(in, prefix);
  } catch (const std::system_error& error) {
    ThrowReadError(error, LineReached(prefix));
  }
}

std::string ReadRest(std::string prefix, std::streambuf& in) {
  std::string text = std::move(prefix);
  std::vector<char> chunk(kChunkBytes);
  for (;;) {
    std::streamsize got = 0;
    try {
      got = in.sgetn(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    } catch (const std::system_error& error) {
      ThrowReadError(error, LineReached(text));
    }
    if (got <= 0) return text;
    if (static_cast<std::int64_t>(text.size()) + got > kMaxCsvFileBytes) {
      throw EProblemFileError("файл больше " + std::to_string(kMaxCsvFileBytes >> 20) +
                              " МиБ, а таблица задачи даже из " +
                              std::to_string(kMaxFileSecurities) + " бумаг намного короче");
    }
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace

ProblemFile ReadProblemFile(std::istream& in, char separator) {
  ProblemFile file;
  const auto readText = [&file](std::istream& text) {
    ProblemTextFile read = ReadProblemTextFile(text);
    file.problem = std::move(read.problem);
    file.lines = std::move(read.lines);
  };
  file.format = ReadProblemFileOrStream(in, separator, readText, file);
  return file;
}

ProblemFormat ReadProblemFileOrStream(std::istream& in, char separator,
                                      const std::function<void(std::istream&)>& readText,
                                      ProblemFile& table) {
  std::streambuf& source = *in.rdbuf();
  std::string prefix;
  const ProblemFormat format = DetectFormatReading(source, prefix);
  if (format == ProblemFormat::Text) {
    PrefixedStreamBuf buffer(std::move(prefix), &source);
    std::istream text(&buffer);
    readText(text);
    return format;
  }
  ProblemCsvFile read = ReadProblemCsvFile(ReadRest(std::move(prefix), source), separator);
  table.format = format;
  table.problem = std::move(read.problem);
  table.lines = std::move(read.lines);
  return format;
}

bool WriteProblemFile(const Problem& problem, ProblemFormat format, char separator,
                      std::ostream& out) {
  return format == ProblemFormat::Text ? WriteProblemTextFile(problem, out)
                                       : WriteProblemCsvFile(problem, separator, out);
}

void ConvertNumberTexts(Problem& problem, char separator) {
  const auto convert = [separator](std::string& text) {
    if (std::optional<std::string> number = CsvNumberText(text, separator)) text = *number;
  };
  convert(problem.targetReturn);
  convert(problem.riskFree);
  std::for_each(problem.order.prices.begin(), problem.order.prices.end(), convert);
  std::for_each(problem.order.lots.begin(), problem.order.lots.end(), convert);
  std::for_each(problem.returns.begin(), problem.returns.end(), convert);
  std::for_each(problem.covGrid.begin(), problem.covGrid.end(), convert);
}

ProblemFormat ProblemFormatForFileName(std::string_view fileName) {
  constexpr std::string_view kExtension = ".csv";
  if (fileName.size() < kExtension.size()) return ProblemFormat::Text;
  const std::string_view tail = fileName.substr(fileName.size() - kExtension.size());
  const bool isCsv = std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
  return isCsv ? ProblemFormat::Csv : ProblemFormat::Text;
}

}  // namespace kelvora
