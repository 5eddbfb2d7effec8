// The bounded reading of a history: the whole text, the bound, and a device failing part-way
// with its reason and the line reached.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "estimate/HistoryInput.h"
#include "support/FailingStream.h"

namespace kelvora {
namespace {

// kText has three lines, each ending in '\n'; the failing-device cases below count bytes into it,
// so changing it moves their expected line numbers.
const std::string kText = "Date;A;B\n2024-01-02;1;2\n2024-01-03;2;3\n";

TEST(HistoryInputTest, ReadsWholeUpToTheBound) {
  std::istringstream whole(kText);
  const HistoryInput read =
      ReadHistoryInput(*whole.rdbuf(), static_cast<std::int64_t>(kText.size()));
  EXPECT_EQ(read.outcome, HistoryInputOutcome::Read);
  EXPECT_EQ(read.text, kText);

  std::istringstream longer(kText);
  const HistoryInput tooLarge =
      ReadHistoryInput(*longer.rdbuf(), static_cast<std::int64_t>(kText.size()) - 1);
  EXPECT_EQ(tooLarge.outcome, HistoryInputOutcome::TooLarge);
  // The bound given here is one byte under the text, yet the message names 512 MiB, so that
  // wording does not follow the bound argument; the name is printed as passed, guillemets
  // included.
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
    testing::TFailingStreamBuf failing(kText, c.good);
    const HistoryInput read = ReadHistoryInput(failing);
    EXPECT_EQ(read.outcome, HistoryInputOutcome::ReadFailed);
    // The bytes read before the failure are kept in text.
    EXPECT_EQ(read.text, kText.substr(0, c.good));
    EXPECT_EQ(read.line, c.line);
    EXPECT_EQ(
        HistoryInputFailureText(read, "prices.csv"),
        "не удаётся прочитать prices.csv: ошибка ввода-вывода на строке " + std::to_string(c.line));
  }
}

}  // namespace
}  // namespace kelvora
