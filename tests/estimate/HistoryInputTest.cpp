// The bounded reading of a history: the whole text, the bound, and a device failing part-way
// with its reason and the line reached.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <vector>

#include "estimate/HistoryInput.h"

namespace kelvora {
namespace {

const std::string kText = "Date;A;B\n2024-01-02;1;2\n2024-01-03;2;3\n";

// Serves `text` a few bytes at a time (so that reading crosses its refills), failing with an
// I/O error once `good` bytes are served, as a file buffer throws it.
class SlowDevice : public std::streambuf {
 public:
  SlowDevice(std::string text, std::size_t good) : text_(std::move(text)), good_(good) {}

 protected:
  int_type underflow() override {
    if (at_ >= good_) {
      if (good_ == text_.size()) return traits_type::eof();
      throw std::ios_base::failure("read failed", std::error_code(EIO, std::generic_category()));
    }
    const std::size_t length = std::min<std::size_t>(3, good_ - at_);
    setg(text_.data() + at_, text_.data() + at_, text_.data() + at_ + length);
    at_ += length;
    return traits_type::to_int_type(text_[at_ - length]);
  }

 private:
  std::string text_;
  std::size_t good_;
  std::size_t at_ = 0;
};

TEST(HistoryInputTest, ReadsWholeUpToTheBound) {
  SlowDevice whole(kText, kText.size());
  const HistoryInput read = ReadHistoryInput(whole, static_cast<std::int64_t>(kText.size()));
  EXPECT_EQ(read.outcome, HistoryInputOutcome::Read);
  EXPECT_EQ(read.text, kText);

  SlowDevice longer(kText, kText.size());
  const HistoryInput tooLarge =
      ReadHistoryInput(longer, static_cast<std::int64_t>(kText.size()) - 1);
  EXPECT_EQ(tooLarge.outcome, HistoryInputOutcome::TooLarge);
  EXPECT_EQ(HistoryInputFailureText(tooLarge, "«prices.csv»"),
            "не удаётся прочитать «prices.csv»: больше 512 МиБ, это не история цен");
}

TEST(HistoryInputTest, AFailingDeviceGivesItsReasonAndTheLineReached) {
  struct Case {
    std::size_t good;
    std::int64_t line;
  };
  const std::size_t secondLine = kText.find('\n') + 1;
  for (const Case& c : std::vector<Case>{{0, 1},
                                         {secondLine - 1, 1},
                                         {secondLine, 2},
                                         {secondLine + 4, 2},
                                         {kText.size() - 1, 3}}) {
    SCOPED_TRACE(c.good);
    SlowDevice failing(kText, c.good);
    const HistoryInput read = ReadHistoryInput(failing);
    EXPECT_EQ(read.outcome, HistoryInputOutcome::ReadFailed);
    EXPECT_EQ(read.text, kText.substr(0, c.good));
    EXPECT_EQ(read.line, c.line);
    EXPECT_EQ(HistoryInputFailureText(read, "prices.csv"),
              "не удаётся прочитать prices.csv: " + std::string(std::strerror(EIO)) +
                  " (чтение прервалось на строке " + std::to_string(c.line) + ")");
  }
}

}  // namespace
}  // namespace kelvora
