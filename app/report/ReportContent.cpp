/*
 * Turns a solved problem held in a ReportInput into ReportContent: a title, a few header lines,
 * then seven or eight sections in fixed order (securities, matrix, covariance findings, answers,
 * weights, frontier figure, composition figure when a view has one, contributions). Every number
 * goes through one Writer, so all carry the caller's separator, and a missing value is written as
 * kNone. Answers and Weights each build the curves and the answer list from the same input, so
 * their rows and columns come in the same order. Figures are only named here; the images come with
 * the ReportImages the document is written with.
 */
#include "app/report/ReportContent.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "app/analysis/AnalysisCurves.h"
#include "calc/NoSolutionText.h"
#include "calc/ResultFormat.h"
#include "calc/RiskContributions.h"
#include "calc/RiskFreePortfolio.h"
#include "problem/ProblemValues.h"

namespace kelvora {
namespace {

// Written in any cell without a value: no portfolio point, no weight for that security, or a
// correlation whose volatilities give no positive scale.
const std::string kNone = "—";

// Holds the separator so every section writes numbers alike: operator() in the program's result
// format, Short with two decimals.
struct Writer {
  char separator;
  std::string operator()(Extended value) const { return ResultNumberText(value, separator); }
  // Two decimals, for the correlations, which are read at a glance.
  std::string Short(Extended value) const {
    char text[32];
    // The loop below swaps each '.' for the separator, e.g. 0.4567 becomes "0.46" and then "0,46"
    // with a comma.
    std::snprintf(text, sizeof text, "%.2Lf", value);
    std::string written = text;
    for (char& c : written)
      if (c == '.') c = separator;
    return written;
  }
};

// Takes i as a 0-based index. A negative diagonal variance is clamped to zero before the square
// root, so such a security gets zero volatility rather than a NaN.
Extended Volatility(const AnalysisData& data, int i) {
  return std::sqrt(std::fmax(data.V(i, i), 0.0L));
}

// The matrices name the securities by number, which keeps their columns narrow; the table of
// securities gives the names.
std::vector<std::string> NumberHeader(const AnalysisData& data) {
  // The corner cell is empty; the columns are numbered from 1, as the rows are.
  std::vector<std::string> header{""};
  for (int k = 1; k <= data.count; ++k) header.push_back(std::to_string(k));
  return header;
}

// The covariance grid as the window shows it: row r, column c is the cell (c, r).
ReportTable CovarianceTable(const AnalysisData& data, const Writer& write) {
  ReportTable table{NumberHeader(data), {}};
  for (int r = 0; r < data.count; ++r) {
    std::vector<std::string> row{std::to_string(r + 1)};
    for (int c = 0; c < data.count; ++c) row.push_back(write(data.V(c, r)));
    table.rows.push_back(std::move(row));
  }
  return table;
}

ReportTable CorrelationTable(const AnalysisData& data, const Writer& write) {
  ReportTable table{NumberHeader(data), {}};
  for (int r = 0; r < data.count; ++r) {
    std::vector<std::string> row{std::to_string(r + 1)};
    for (int c = 0; c < data.count; ++c) {
      // Correlation is V / (σr σc); e.g. V = 0.02 with volatilities 0.2 and 0.25 gives 0.02 / 0.05
      // = 0.40. A zero volatility makes the scale zero, and the cell gets kNone instead of a
      // division by zero.
      const Extended scale = Volatility(data, r) * Volatility(data, c);
      row.push_back(scale > 0.0L ? write.Short(data.V(c, r) / scale) : kNone);
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

ReportSection Securities(const AnalysisData& data, const Writer& write) {
  // Above kReportCovarianceUpTo the matrix section shows correlations, which lose each security's
  // scale, so a volatility column is added here.
  const bool large = data.count > kReportCovarianceUpTo;
  // Named securities get their number beside the name, as the matrices call them.
  const bool named = !data.names.empty();
  ReportTable securities{{"Бумага", "Ожидаемая доходность"}, {}};
  // The number column is inserted at the front of both the header and each row, the volatility
  // column appended to both, so the cells stay under their headings.
  if (named) securities.header.insert(securities.header.begin(), "№");
  if (large) securities.header.emplace_back("Волатильность");
  for (int k = 1; k <= data.count; ++k) {
    // SecurityLabel takes the 1-based number; the returns vector is 0-based, hence k - 1.
    std::vector<std::string> row{data.SecurityLabel(k),
                                 write(data.returns[static_cast<std::size_t>(k - 1)])};
    if (named) row.insert(row.begin(), std::to_string(k));
    if (large) row.push_back(write(Volatility(data, k - 1)));
    securities.rows.push_back(std::move(row));
  }
  return {"Исходные данные", {}, {std::move(securities)}, {}};
}

// The covariance itself for a few securities, the correlations for more, and no matrix where
// it would not fit a page.
ReportSection Matrix(const AnalysisData& data, const Writer& write) {
  // With the constants 12 and 16: 10 securities get the covariance, 14 the correlations, and 20
  // only a paragraph saying the 20 × 20 matrix is left out.
  if (data.count <= kReportCovarianceUpTo)
    return {"Ковариационная матрица", {}, {CovarianceTable(data, write)}, {}};
  if (data.count <= kReportCorrelationsUpTo)
    return {"Корреляции", {"Округлены до сотых."}, {CorrelationTable(data, write)}, {}};
  const std::string n = std::to_string(data.count);
  return {
      "Корреляции",
      {"Матрица корреляций " + n + " × " + n + " не приводится: она не помещается на страницу."},
      {},
      {}};
}

ReportSection Findings(const AnalysisData& data) {
  // The diagnosis findings become the paragraphs; with none, one line saying there are no remarks
  // keeps the section from standing empty.
  ReportSection section{"Проверка ковариационной матрицы", data.findings, {}, {}};
  if (section.paragraphs.empty()) section.paragraphs.emplace_back("Замечаний нет.");
  return section;
}

// An empty rate text, or one that does not read as a number, gives nullopt, and the summary then
// has no Sharpe ratio column.
std::optional<Extended> RateOf(const AnalysisData& data, char separator) {
  Extended rate = 0.0L;
  if (data.riskFree.empty() ||
      !ReadProblemNumber(data.riskFree, separator, TNumberRule::Written, rate))
    return std::nullopt;
  return rate;
}

// One answer of the report: its name, its portfolio at the target (if any) and weights.
struct Answer {
  std::string name;
  std::optional<FrontierPoint> point;
  std::vector<Extended> weights;
};

// Always the unconstrained and long-only answers, then a third only when the problem has limits;
// that one has a point and weights only when a portfolio was found.
std::vector<Answer> AnswersOf(const ReportInput& input, const AnalysisCurves& curves) {
  const AnalysisData& data = input.analysis;
  std::vector<Answer> answers;
  answers.push_back({"Без ограничений", curves.run,
                     data.run.HasWeights() ? data.run.weights : std::vector<Extended>{}});
  answers.push_back(
      {"Без коротких продаж", curves.longOnlyTarget,
       data.longOnlyAtTarget ? data.longOnlyAtTarget->weights : std::vector<Extended>{}});
  if (input.constrained) {
    const auto& p = input.constrained->portfolio;
    answers.push_back(
        {"С ограничениями",
         p ? std::optional<FrontierPoint>(FrontierPoint{p->ret, p->risk}) : std::nullopt,
         p ? p->weights : std::vector<Extended>{}});
  }
  return answers;
}

std::vector<std::string> AnswerNotes(const ReportInput& input, const AnalysisCurves& curves,
                                     char separator) {
  const AnalysisData& data = input.analysis;
  std::vector<std::string> notes;
  // The notes keep a fixed order (guidance, failure, refined, riskless, long-only, limits), and
  // any that comes back empty is dropped, so the section may have no paragraphs.
  const std::string failure = NoSolutionText(data.run, data.target, separator);
  for (const std::string& note :
       {curves.guidance, failure, RefinedNoteText(data.run, separator), RisklessNoteText(data.run),
        data.longOnlyNote, input.constrained ? input.constrained->note : std::string()}) {
    if (!note.empty()) notes.push_back(note);
  }
  return notes;
}

ReportSection Answers(const ReportInput& input, const Writer& write) {
  const AnalysisData& data = input.analysis;
  // BuildAnalysisCurves runs here and again in Weights, each time from the same data.
  const AnalysisCurves curves = BuildAnalysisCurves(data);
  const std::vector<Answer> answers = AnswersOf(input, curves);
  const std::optional<Extended> rate = RateOf(data, write.separator);
  ReportSection section{"Ответы", AnswerNotes(input, curves, write.separator), {}, {}};

  ReportTable summary{{"Портфель", "Доходность", "Риск"}, {}};
  if (rate) summary.header.emplace_back("Коэффициент Шарпа");
  const auto addRow = [&](const std::string& name, const std::optional<FrontierPoint>& p) {
    // An answer without a point fills return, risk and Sharpe ratio with kNone, so each row keeps
    // the header's width.
    std::vector<std::string> row{name, p ? write(p->ret) : kNone, p ? write(p->risk) : kNone};
    if (rate) row.push_back(p ? write(SharpeRatio(p->ret, p->risk, *rate)) : kNone);
    summary.rows.push_back(std::move(row));
  };
  for (const Answer& answer : answers) addRow(answer.name, answer.point);
  // The minimum-variance portfolio is a last summary row only; it gets no column in the weights
  // table.
  addRow("Портфель минимального риска", curves.minVariance);
  section.tables.push_back(std::move(summary));
  return section;
}

ReportSection Weights(const ReportInput& input, const Writer& write) {
  const AnalysisData& data = input.analysis;
  const std::vector<Answer> answers = AnswersOf(input, BuildAnalysisCurves(data));
  // One column per answer in AnswersOf's order; an index past an answer's weights, as with an
  // empty vector, is written as kNone.
  ReportTable weights{{"Бумага"}, {}};
  for (const Answer& answer : answers) weights.header.push_back(answer.name);
  for (int k = 1; k <= data.count; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    std::vector<std::string> row{data.SecurityLabel(k)};
    for (const Answer& answer : answers)
      row.push_back(i < answer.weights.size() ? write(answer.weights[i]) : kNone);
    weights.rows.push_back(std::move(row));
  }
  return {"Веса", {}, {std::move(weights)}, {}};
}

// Each answer's contributions to its risk: the views' for the two the window shows, computed
// here for the answer under limits.
ReportSection Contributions(const ReportInput& input, const Writer& write) {
  const AnalysisData& data = input.analysis;
  // The columns point at contributions owned elsewhere: the two in input's views and the local
  // constrained result, which lives until this function returns.
  std::vector<std::pair<std::string, const RiskContributions*>> columns;
  if (input.views && input.views->unconstrained.hasContributions)
    columns.emplace_back("Без ограничений", &input.views->unconstrained.contributions);
  if (input.views && input.views->longOnly.hasContributions)
    columns.emplace_back("Без коротких продаж", &input.views->longOnly.contributions);
  RiskContributions constrained;
  if (input.constrained && input.constrained->portfolio) {
    // A stop flag that is never set, so the computation runs to its end.
    const std::atomic<bool> noStop{false};
    constrained = ComputeRiskContributions(
        input.constrained->portfolio->weights,
        RowMajorCovariance(data.cov, static_cast<std::uint32_t>(data.count)), noStop);
    // Any status other than Solved leaves the constrained answer without a column.
    if (constrained.status == RiskContributionsStatus::Solved)
      columns.emplace_back("С ограничениями", &constrained);
  }
  ReportSection section{"Вклад в риск", {}, {}, {}};
  // With no column the section keeps its title and one note, with neither table nor figure.
  if (columns.empty()) {
    section.paragraphs.emplace_back("Вклады в риск не вычислены: нет портфеля с риском.");
    return section;
  }
  section.paragraphs.emplace_back(
      "Вклад бумаги в риск портфеля wᵢ(Vw)ᵢ/σ; вклады в сумме дают риск σ.");
  ReportTable table{{"Бумага"}, {}};
  for (const auto& column : columns) table.header.push_back(column.first);
  for (int k = 1; k <= data.count; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    std::vector<std::string> row{data.SecurityLabel(k)};
    for (const auto& column : columns) row.push_back(write(column.second->contribution[i]));
    table.rows.push_back(std::move(row));
  }
  // A last row gives each column's contributionSum, which the paragraph above says equals the
  // portfolio's risk.
  std::vector<std::string> sum{"Сумма"};
  for (const auto& column : columns) sum.push_back(write(column.second->contributionSum));
  table.rows.push_back(std::move(sum));
  section.tables.push_back(std::move(table));
  // The figure is named only when the table is written.
  section.figures.push_back(ReportFigure::Contributions);
  return section;
}

// The composition section depends on the two views alone; the answer under limits has no
// composition here.
bool HasComposition(const ReportInput& input) {
  return input.views &&
         (input.views->unconstrained.hasComposition || input.views->longOnly.hasComposition);
}

}  // namespace

ReportContent BuildReportContent(const ReportInput& input, char separator) {
  const Writer write{separator};
  const AnalysisData& data = input.analysis;
  ReportContent content;
  content.title = "Отчёт Kelvora: выбор портфеля";
  // The header lines: the source only when given and the risk-free rate only when the problem has
  // one; the target is the problem's own text, not reformatted.
  if (!input.source.empty()) content.lines.push_back("Задача: " + input.source);
  content.lines.push_back("Бумаг: " + std::to_string(data.count) +
                          "; целевая доходность: " + data.targetText);
  if (!data.riskFree.empty()) content.lines.push_back("Безрисковая ставка: " + data.riskFree);
  content.lines.push_back("Составлен " + input.date + " программой Kelvora " + input.version);

  content.sections.push_back(Securities(data, write));
  content.sections.push_back(Matrix(data, write));
  content.sections.push_back(Findings(data));
  content.sections.push_back(Answers(input, write));
  content.sections.push_back(Weights(input, write));
  // The frontier section carries only its figure, with no text or table.
  content.sections.push_back({"Граница эффективности", {}, {}, {ReportFigure::Frontier}});
  if (HasComposition(input))
    content.sections.push_back({"Состав по границе",
                                {"Веса бумаг вдоль границы без коротких продаж."},
                                {},
                                {ReportFigure::Composition}});
  content.sections.push_back(Contributions(input, write));
  return content;
}

}  // namespace kelvora
