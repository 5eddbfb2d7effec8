/*
 * Renders a finished backtest as text, TSV or JSON through one Writer that borrows the report's
 * result, options, dates and names by reference and builds the whole output in a string stream.
 * BacktestOutputText picks the form, and each form method writes everything and ends in Done,
 * which turns a failed stream into std::bad_alloc. Values and rows count from the first decision,
 * so a row or a statistics offset becomes a return number by adding options.window before any date
 * is looked up. Statistics come from ComputeStatistics, once per rule, at the options' periods per
 * year and risk-free rate.
 */
#include "cli/BacktestOutput.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <sstream>

#include "backtest/BacktestStatistics.h"

namespace kelvora {

namespace {

// The JSON status word. Unsolvable and Stopped share "unsolvable", and so does any value the
// switch does not name.
std::string StatusName(DecisionStatus status) {
  switch (status) {
    case DecisionStatus::Solved:
      return "solved";
    case DecisionStatus::TargetOutOfReach:
      return "target-out-of-reach";
    case DecisionStatus::RateOutOfReach:
      return "rate-out-of-reach";
    case DecisionStatus::Unsolvable:
    case DecisionStatus::Stopped:
      break;
  }
  return "unsolvable";
}

// The text form's reason for a held-over decision. Every status but the two out-of-reach ones,
// Solved included, reads as the window's matrix giving no answer.
std::string StatusWords(DecisionStatus status) {
  switch (status) {
    case DecisionStatus::TargetOutOfReach:
      return "цель недостижима без коротких продаж";
    case DecisionStatus::RateOutOfReach:
      return "ставка не ниже доходности портфеля наименьшего риска";
    default:
      return "матрица окна не даёт ответа";
  }
}

// Shows a fraction as a percentage with two decimals: 0.0734 gives "7.34%". NaN or infinity shows
// a dash.
std::string Percent(Extended value) {
  if (!std::isfinite(value)) return "—";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f%%", static_cast<double>(value * 100));
  return buffer;
}

std::string Plain(Extended value) {
  if (!std::isfinite(value)) return "—";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4f", static_cast<double>(value));
  return buffer;
}

// %g drops trailing zeros, so a cost of 5 basis points prints "5" and 2.5 prints "2.5". Unlike
// Percent and Plain, it does not test for non-finite values.
std::string Compact(Extended value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

std::string JsonNumber(Extended value) {
  return std::isfinite(value) ? RawNumberText(value) : std::string("null");
}

// A line per field and tab free: what a TSV cell may hold.
std::string Cell(std::string text) {
  // Blanks replace these characters rather than removing them, so a cell never splits a row or a
  // column.
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

class Writer {
 public:
  // Expects every pointer of the report to be set. The report's result, options, dates and names
  // must outlive the writer, which keeps references to them.
  explicit Writer(const BacktestReport& report)
      : result_(*report.result),
        options_(*report.options),
        dates_(*report.dates),
        names_(*report.names),
        securities_(report.securities) {}

  std::string Text() {
    const std::size_t decisions = DecisionPoints(dates_.size(), options_).size();
    out_ << "# kelvora-backtest: бумаг: " << securities_;
    out_ << ", доходностей: " << dates_.size();
    // An empty first date is read as a history without dates. dates_ must hold at least one
    // return.
    if (!dates_.front().empty()) out_ << ", даты: " << dates_.front() << " – " << dates_.back();
    out_ << "\n# окно: " << options_.window
         << (options_.expanding ? " и растёт (расширяющееся)" : " (скользящее)")
         << ", пересмотр каждые " << options_.every << ", решений: " << decisions
         << ", первое после доходности " << options_.window << DateSuffix(options_.window)
         << "\n# периодов в году: " << options_.periodsPerYear
         << ", издержки: " << Compact(options_.costBasisPoints) << " б.п."
         << ", безрисковая ставка: " << Percent(options_.riskFree) << '\n';
    for (const RuleRun& run : result_.runs) RuleText(run);
    return Done();
  }

  std::string Tsv() {
    out_ << "date";
    for (const RuleRun& run : result_.runs) out_ << '\t' << BacktestRuleName(run.rule);
    out_ << '\n';
    // The row count is taken from the first run, and every run is read at the same rows. Row k is
    // return window + k, so with a window of 250 the first row is return 250, the moment of the
    // first decision.
    const std::size_t rows = result_.runs.front().values.size();
    for (std::size_t k = 0; k < rows; ++k) {
      out_ << Cell(DateOfRow(k));
      for (const RuleRun& run : result_.runs) out_ << '\t' << RawNumberText(run.values[k]);
      out_ << '\n';
    }
    return Done();
  }

  std::string Json() {
    // The target shows only when some chosen rule uses it; otherwise it is null, even when one was
    // given.
    out_ << "{\n  \"settings\": {\"window\": " << options_.window
         << ", \"expanding\": " << (options_.expanding ? "true" : "false")
         << ", \"every\": " << options_.every << ", \"periodsPerYear\": " << options_.periodsPerYear
         << ", \"target\": " << (NeedsTarget() ? JsonNumber(options_.target) : std::string("null"))
         << ", \"cost\": " << JsonNumber(options_.costBasisPoints)
         << ", \"riskFree\": " << JsonNumber(options_.riskFree)
         << ", \"shrink\": " << (options_.shrink ? "true" : "false") << "},\n";
    out_ << "  \"names\": " << StringList(names_) << ",\n";
    std::vector<std::string> rowDates;
    if (!dates_.front().empty()) {
      for (std::size_t k = 0; k < result_.runs.front().values.size(); ++k) {
        rowDates.push_back(DateOfRow(k));
      }
    }
    out_ << "  \"dates\": " << StringList(rowDates) << ",\n  \"rules\": [\n";
    for (std::size_t r = 0; r < result_.runs.size(); ++r) {
      RuleJson(result_.runs[r]);
      out_ << (r + 1 < result_.runs.size() ? ",\n" : "\n");
    }
    out_ << "  ]\n}\n";
    return Done();
  }

 private:
  // The date of return `index` (from 1); empty without dates.
  std::string DateOf(std::size_t index) const { return dates_[index - 1]; }
  // Row k is return window + k: with a window of 250, row 3 is return 253, held in dates_[252].
  std::string DateOfRow(std::size_t row) const { return DateOf(options_.window + row); }
  std::string DateSuffix(std::size_t index) const {
    const std::string date = DateOf(index);
    return date.empty() ? std::string() : " (" + date + ")";
  }
  // "1998-08-21" or, without dates, "доходность 17".
  std::string Moment(std::size_t index) const {
    const std::string date = DateOf(index);
    return date.empty() ? "доходность " + std::to_string(index) : date;
  }
  bool NeedsTarget() const {
    for (const BacktestRule rule : options_.rules) {
      if (RuleNeedsTarget(rule)) return true;
    }
    return false;
  }

  // An empty list is written as null, while NumberList writes an empty one as [].
  static std::string StringList(const std::vector<std::string>& texts) {
    if (texts.empty()) return "null";
    std::string list = "[";
    for (std::size_t k = 0; k < texts.size(); ++k) {
      list += (k ? ", " : "") + JsonString(texts[k]);
    }
    return list + "]";
  }

  static std::string NumberList(const std::vector<Extended>& values) {
    std::string list = "[";
    for (std::size_t k = 0; k < values.size(); ++k) {
      list += (k ? ", " : "") + JsonNumber(values[k]);
    }
    return list + "]";
  }

  // Means over the periods that hold something and have a realised risk.
  std::pair<Extended, Extended> MeanRisks(const RuleRun& run) const {
    // Periods in cash (no weights) are skipped, and with none left both means are NaN, which
    // Percent shows as a dash. Two counted periods promising 0.02 and 0.04 give a mean promised
    // risk of 0.03.
    Extended promised = 0.0L;
    Extended realised = 0.0L;
    std::size_t count = 0;
    for (const HoldingPeriod& period : run.periods) {
      if (period.weights.empty() || !std::isfinite(period.realisedRisk) ||
          !std::isfinite(period.exAnteRisk)) {
        continue;
      }
      promised += period.exAnteRisk;
      realised += period.realisedRisk;
      ++count;
    }
    if (count == 0) return {NAN, NAN};
    return {promised / static_cast<Extended>(count), realised / static_cast<Extended>(count)};
  }

  void RuleText(const RuleRun& run) {
    const BacktestStatistics s = ComputeStatistics(run, options_.periodsPerYear, options_.riskFree);
    out_ << BacktestRuleName(run.rule) << ": стоимость " << Plain(run.values.back())
         << ", доходность " << Percent(s.annualReturn) << " годовых (рост " << Percent(s.growth)
         << " в год), волатильность " << Percent(s.volatility) << ", Шарп " << Plain(s.sharpe)
         << '\n';
    out_ << "  наибольшая просадка " << Percent(s.maxDrawdown);
    // Peak and trough are offsets from the first decision, so the window is added to name their
    // returns. With no drawdown the range is left out.
    if (s.maxDrawdown > 0) {
      out_ << " (" << Moment(options_.window + s.peak) << " – "
           << Moment(options_.window + s.trough) << ")";
    }
    out_ << ", средний оборот " << Plain(s.turnover) << '\n';
    const auto [promised, realised] = MeanRisks(run);
    out_ << "  риск за период удержания в среднем: обещанный " << Percent(promised)
         << ", фактический " << Percent(realised) << '\n';
    out_ << "  решений без нового ответа: " << s.heldOver;
    // Only decisions that did not solve are listed. With no weights the rule sat in cash;
    // otherwise it kept the previous weights.
    for (const HoldingPeriod& period : run.periods) {
      if (period.status == DecisionStatus::Solved) continue;
      out_ << "\n    " << Moment(period.decision) << ": " << StatusWords(period.status)
           << (period.weights.empty() ? ", в деньгах" : ", веса прежние");
    }
    out_ << '\n';
  }

  void RuleJson(const RuleRun& run) {
    const BacktestStatistics s = ComputeStatistics(run, options_.periodsPerYear, options_.riskFree);
    // Peak and trough are shifted by the window to return numbers, as in the text form, while a
    // period's decision, first and last are printed as stored.
    out_ << "    {\"rule\": " << JsonString(BacktestRuleName(run.rule))
         << ", \"annualReturn\": " << JsonNumber(s.annualReturn)
         << ", \"growth\": " << JsonNumber(s.growth)
         << ", \"volatility\": " << JsonNumber(s.volatility)
         << ", \"sharpe\": " << JsonNumber(s.sharpe)
         << ", \"maxDrawdown\": " << JsonNumber(s.maxDrawdown)
         << ", \"peak\": " << options_.window + s.peak
         << ", \"trough\": " << options_.window + s.trough
         << ", \"turnover\": " << JsonNumber(s.turnover) << ", \"heldOver\": " << s.heldOver
         << ",\n     \"values\": " << NumberList(run.values) << ",\n     \"periods\": [";
    for (std::size_t k = 0; k < run.periods.size(); ++k) {
      const HoldingPeriod& p = run.periods[k];
      out_ << (k ? ",\n      " : "\n      ") << "{\"decision\": " << p.decision
           << ", \"first\": " << p.first << ", \"last\": " << p.last
           << ", \"status\": " << JsonString(StatusName(p.status))
           << ", \"exAnteRisk\": " << JsonNumber(p.exAnteRisk)
           << ", \"realisedRisk\": " << JsonNumber(p.realisedRisk)
           << ", \"turnover\": " << JsonNumber(p.turnover)
           << ", \"weights\": " << (p.weights.empty() ? "null" : NumberList(p.weights)) << "}";
    }
    // Closes the periods array and the rule's object; Json puts the comma between rules.
    out_ << "]}";
  }

  std::string Done() {
    // A string stream that finds no memory only sets its state: a cut output is no output.
    if (!out_) throw std::bad_alloc();
    return out_.str();
  }

  const BacktestResult& result_;
  const BacktestOptions& options_;
  const std::vector<std::string>& dates_;
  const std::vector<std::string>& names_;
  std::size_t securities_;
  std::ostringstream out_;
};

}  // namespace

// Text is the default, also for a format the switch does not name.
std::string BacktestOutputText(const BacktestReport& report, ResultOutputFormat format) {
  Writer writer(report);
  switch (format) {
    case ResultOutputFormat::Tsv:
      return writer.Tsv();
    case ResultOutputFormat::Json:
      return writer.Json();
    case ResultOutputFormat::Text:
      break;
  }
  return writer.Text();
}

}  // namespace kelvora
