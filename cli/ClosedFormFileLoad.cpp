#include "cli/ClosedFormFileLoad.h"

#include <utility>

#include "platform/NumberText.h"
#include "problem/ProblemTextFile.h"

namespace kelvora {

namespace {

// A decimal comma and a decimal point both read, in every locale, as in a table.
bool Read(const std::string& text, char separator, Extended& value) {
  return ReadProblemNumber(text, separator, TNumberRule::Written, value);
}

// Rows arrive in the file's order, row by row, but a failure is named in the problem's
// reading order, column by column: every row is read and the earliest failing place kept.
class TClosedFormFileLoader final : public IProblemTextRows {
 public:
  TClosedFormFileLoader(char separator, const ClosedFormSpacePlan& plan)
      : separator_(separator), plan_(plan) {}

  void Head(ProblemTextHead head) override {
    file_.count = head.count;
    file_.targetReturn = std::move(head.targetReturn);
    file_.targetReturnLine = head.targetReturnLine;
    const auto n = static_cast<std::uint32_t>(head.count);
    file_.buffers =
        std::make_unique<ClosedFormBuffers>(n, plan_ ? plan_(n) : ClosedFormSpace::Elimination);
    storage_ = file_.buffers->Storage();
    for (std::uint32_t i = 0; i < n; ++i) {
      if (Read(head.returns[i], separator_, storage_.returns[i])) continue;
      const int security = static_cast<int>(i + 1);
      Fail({{ProblemCell::Kind::Return, 1, security, std::move(head.returns[i])},
            head.returnsLine,
            security});
      return;
    }
  }

  void GridRow(int row, std::int64_t line, std::vector<std::string> fields) override {
    const auto j = static_cast<std::uint32_t>(row - 1);
    for (std::uint32_t i = 0; i < storage_.count; ++i) {
      // Cell (column i + 1, row j + 1) is V[i][j]; past the earliest failure, nothing counts.
      const int column = static_cast<int>(i + 1);
      ProblemCell place{ProblemCell::Kind::CovCell, column, row, {}};
      if (file_.failure && !ReadBefore(place, file_.failure->cell)) break;
      if (Read(fields[i], separator_, storage_.cov[i][j])) continue;
      place.text = std::move(fields[i]);
      Fail({std::move(place), line, column});
    }
  }

  void RiskFree(std::string text, std::int64_t /*line*/) override {
    file_.riskFree = std::move(text);
  }

  ClosedFormFile Take() { return std::move(file_); }

 private:
  void Fail(ClosedFormFileFailure failure) { file_.failure = std::move(failure); }

  const char separator_;
  const ClosedFormSpacePlan& plan_;
  ClosedFormFile file_;
  ClosedFormStorage storage_;
};

}  // namespace

ClosedFormFile LoadClosedFormFile(std::istream& in, char separator,
                                  const ClosedFormSpacePlan& plan) {
  TClosedFormFileLoader loader(separator, plan);
  ReadProblemTextRows(in, loader);
  return loader.Take();
}

}  // namespace kelvora
