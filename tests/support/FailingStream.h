#pragma once

// A stream whose device fails part-way, as a file does on an I/O error: it gives the first
// `goodBytes` bytes of its text, in small pieces so that readers see several reads (a large
// read gets a short count, as read(2) gives before an error), and the read that would go past
// them throws std::ios_base::failure carrying the system's error (EIO unless told otherwise),
// as libstdc++'s file buffer does when read(2) fails. A reader thus sees exactly the good
// bytes before the failure. For every reader of files, histories and standard input.

#include <algorithm>
#include <cerrno>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>
#include <system_error>

namespace kelvora::testing {

class TFailingStreamBuf : public std::streambuf {
 public:
  TFailingStreamBuf(std::string text, std::size_t goodBytes, int error = EIO)
      : text_(std::move(text)), good_(std::min(goodBytes, text_.size())), error_(error) {}

 protected:
  int_type underflow() override {
    if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!NextPiece()) Fail();
    return traits_type::to_int_type(*gptr());
  }

  std::streamsize xsgetn(char* data, std::streamsize size) override {
    std::streamsize got = 0;
    while (got < size) {
      if ((gptr() == nullptr || gptr() == egptr()) && !NextPiece()) break;
      const std::streamsize now = std::min<std::streamsize>(size - got, egptr() - gptr());
      std::copy(gptr(), gptr() + now, data + got);
      gbump(static_cast<int>(now));
      got += now;
    }
    if (got == 0 && size > 0) Fail();
    return got;
  }

 private:
  bool NextPiece() {
    if (at_ >= good_) return false;
    const std::size_t piece = std::min(kPieceBytes, good_ - at_);
    char* const first = text_.data() + at_;
    setg(first, first, first + piece);
    at_ += piece;
    return true;
  }

  [[noreturn]] void Fail() const {
    throw std::ios_base::failure("basic_filebuf::underflow error reading the file",
                                 std::error_code(error_, std::generic_category()));
  }

  static constexpr std::size_t kPieceBytes = 7;
  std::string text_;
  std::size_t good_;
  int error_;
  std::size_t at_ = 0;
};

// An istream over a TFailingStreamBuf.
class TFailingStream : public std::istream {
 public:
  TFailingStream(std::string text, std::size_t goodBytes, int error = EIO)
      : std::istream(nullptr), buffer_(std::move(text), goodBytes, error) {
    rdbuf(&buffer_);
  }

 private:
  TFailingStreamBuf buffer_;
};

}  // namespace kelvora::testing
