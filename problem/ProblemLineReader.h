#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvora {

// A problem file that cannot be read or does not have the expected layout. The message
// names the line and what was expected there.
class EProblemFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The input could not be read: the device or the system refused (an I/O error part-way
// through a file, a directory). Says the system's reason and, when part of the input had been
// read, the line reached: «ошибка ввода-вывода на строке 3».
class EProblemReadError : public EProblemFileError {
 public:
  // `line` 0: nothing had been read.
  EProblemReadError(const std::string& reason, std::int64_t line);
  std::int64_t Line() const { return line_; }

 private:
  std::int64_t line_;
};

// The line a read of `text` has reached: 0 before the first byte, for an error message. A CR
// at the very end may be the first half of a CRLF: its line counts as not yet ended.
std::int64_t LineReached(std::string_view text);

// The system's error of a failed read as the readers report it, at `line`.
[[noreturn]] void ThrowReadError(const std::system_error& error, std::int64_t line);

// Reads up to `size` bytes from `in`. A failure of the device, which a file's stream buffer
// throws as std::ios_base::failure carrying the system's error, becomes EProblemReadError at
// `lineReached` (0 when nothing was read yet).
std::streamsize ReadInput(std::streambuf& in, char* data, std::streamsize size,
                          std::int64_t lineReached);

// One line of a problem file and its number, counted from 1 over every line of the file.
struct TProblemLine {
  std::int64_t number = 0;
  std::string text;
};

// Reads a problem file line by line in bounded chunks, so that no input, however long or
// strange, makes it hold more than one bounded line. Skips blank lines (only spaces and
// tabs) and lines starting with '#'; drops a byte-order mark at the start of the file. Lines
// end at LF, CRLF or a lone CR (old spreadsheets).
class TProblemLineReader {
 public:
  // `linesBefore` counts lines already consumed from the file before `in` starts: numbering
  // goes on from there.
  explicit TProblemLineReader(std::istream& in, std::int64_t linesBefore = 0);

  // The next line that is neither blank nor a comment, or nothing at the end of the input.
  // Throws EProblemFileError when such a line is longer than `maxLength` bytes, and
  // EProblemReadError when the input cannot be read.
  std::optional<TProblemLine> NextLine(std::size_t maxLength);
  // The number of the last line of the file seen so far (0 before the first).
  std::int64_t LastLineNumber() const { return lineNumber_; }

 private:
  // Reads one raw line into `line`, stopping a little after `maxLength` bytes (room for a
  // byte-order mark and a CR) with `truncated` set and the rest of the line unread. Returns
  // false at the end of the input.
  bool ReadRawLine(std::string& line, std::size_t maxLength, bool& truncated);
  // Consumes the input up to and including the next newline; a long comment ends there.
  void SkipRestOfLine();
  bool NextByte(char& byte);
  // Takes the LF of a CRLF whose CR ended a line.
  void SkipLineFeed();
  bool FillBuffer();
  void DropByteOrderMark(std::string& line) const;

  std::istream& in_;
  std::string buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::int64_t lineNumber_ = 0;
  bool anyRead_ = false;
  bool ended_ = false;
};

}  // namespace kelvora
