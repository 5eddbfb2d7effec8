// The report's content and its document: the numbers of a hand-solved problem in every answer's
// row and column, the inputs as the size of the problem asks, the answers that fail and why,
// and the PDF's and HTML's text holding the same numbers.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/report/ReportCommand.h"
#include "app/report/ReportContent.h"
#include "app/report/ReportRun.h"
#include "platform/Synchronizer.h"
#include "qtplatform/Application.h"
#include "support/ThreeSecurityExample.h"

using namespace kelvora;
namespace example = kelvora::testing::example;

namespace {

std::string WithSeparator(std::string text, char separator) {
  std::replace(text.begin(), text.end(), '.', separator);
  return text;
}

Problem ThreeSecurities(char separator, const std::string& riskFree = {}) {
  Problem problem = Problem::WithCount(3);
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r)
      problem.CovCell(c, r) = WithSeparator(example::kCovariance[c - 1][r - 1], separator);
  for (int k = 0; k < 3; ++k) problem.returns[k] = WithSeparator(example::kReturns[k], separator);
  problem.targetReturn = WithSeparator(example::kTarget, separator);
  problem.riskFree = WithSeparator(riskFree, separator);
  return problem;
}

// n uncorrelated securities, variance 0.01 k and return 0.05 + 0.01 k for security k.
Problem Diagonal(int n) {
  Problem problem = Problem::WithCount(n);
  for (int c = 1; c <= n; ++c) {
    problem.returns[c - 1] = std::to_string(0.05 + 0.01 * c).substr(0, 4);
    for (int r = 1; r <= n; ++r) problem.CovCell(c, r) = c == r ? std::to_string(0.01 * c) : "0";
  }
  problem.targetReturn = "0.1";
  return problem;
}

const ReportSection* Section(const ReportContent& content, const std::string& title) {
  for (const ReportSection& section : content.sections)
    if (section.title == title) return &section;
  return nullptr;
}

// The row of `table` named `name` (its first cell).
std::vector<std::string> Row(const ReportTable& table, const std::string& name) {
  for (const auto& row : table.rows)
    if (!row.empty() && row[0] == name) return row;
  return {};
}

std::vector<std::string> Column(const ReportTable& table, std::size_t column) {
  std::vector<std::string> cells;
  for (const auto& row : table.rows) cells.push_back(row.at(column));
  return cells;
}

bool Contains(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

QString PdfText(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

class ReportContentTest : public QObject {
  Q_OBJECT

 private slots:
  // Both answers of the three-security example are its hand-solved weights (every weight is
  // positive, so the long-only answer is the same portfolio), with the example's risk.
  void AnswersHoldTheHandSolvedNumbers_data() {
    QTest::addColumn<char>("separator");
    QTest::newRow("point") << '.';
    QTest::newRow("comma") << ',';
  }
  void AnswersHoldTheHandSolvedNumbers() {
    QFETCH(char, separator);
    const ReportContent content = BuildReportContent(
        SolveReportProblem(ThreeSecurities(separator), separator, TNumberRule::Written), separator);
    const ReportSection* answers = Section(content, "Ответы");
    QVERIFY(answers != nullptr);
    const ReportTable& summary = answers->tables.at(0);
    const ReportTable& weights = Section(content, "Веса")->tables.at(0);
    QCOMPARE(weights.header,
             (std::vector<std::string>{"Бумага", "Без ограничений", "Без коротких продаж"}));
    std::vector<std::string> expected;
    for (const char* w : example::kWeights) expected.push_back(WithSeparator(w, separator));
    QCOMPARE(Column(weights, 1), expected);
    QCOMPARE(Column(weights, 2), expected);
    const std::string risk = WithSeparator(example::kRisk, separator);
    const std::string target = WithSeparator("0.15", separator);
    QCOMPARE(Row(summary, "Без ограничений"),
             (std::vector<std::string>{"Без ограничений", target, risk}));
    QCOMPARE(Row(summary, "Без коротких продаж"),
             (std::vector<std::string>{"Без коротких продаж", target, risk}));
    // Below 12 securities the covariance itself, as typed.
    QCOMPARE(Row(Section(content, "Ковариационная матрица")->tables.at(0), "2"),
             (std::vector<std::string>{"2", WithSeparator("0.01", separator),
                                       WithSeparator("0.09", separator),
                                       WithSeparator("0.02", separator)}));
    QCOMPARE(Section(content, "Проверка ковариационной матрицы")->paragraphs,
             std::vector<std::string>{"Замечаний нет."});
    // The contributions add up to the risk.
    const ReportTable& contributions = Section(content, "Вклад в риск")->tables.at(0);
    QCOMPARE(Row(contributions, "Сумма"), (std::vector<std::string>{"Сумма", risk, risk}));
  }

  // With a rate, each answer's Sharpe ratio (return - rate) / risk, from the hand-solved risk.
  void SharpeRatioWithARate() {
    const ReportContent content = BuildReportContent(
        SolveReportProblem(ThreeSecurities('.', "0.05"), '.', TNumberRule::Written), '.');
    const ReportTable& summary = Section(content, "Ответы")->tables.at(0);
    QCOMPARE(summary.header.back(), std::string("Коэффициент Шарпа"));
    const long double risk =
        std::sqrt((0.04L * 225 + 0.09L * 196 + 0.16L * 225 + 2 * 0.01L * 210 + 2 * 0.02L * 210) /
                  (44.0L * 44.0L));
    const std::string row = Row(summary, "Без ограничений").at(3);
    QVERIFY2(std::fabs(std::stold(row) - 0.1L / risk) < 1e-9L, row.c_str());
    QVERIFY(Contains(content.lines, "Безрисковая ставка: 0.05"));
  }

  // The inputs as the size asks: the covariance up to 12 securities, then volatilities and
  // correlations, then no matrix at all where it would not fit a page.
  void InputsFollowTheSize_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<bool>("table");
    QTest::newRow("12: covariance") << 12 << QStringLiteral("Ковариационная матрица") << true;
    QTest::newRow("13: correlations") << 13 << QStringLiteral("Корреляции") << true;
    QTest::newRow("17: none") << 17 << QStringLiteral("Корреляции") << false;
  }
  void InputsFollowTheSize() {
    QFETCH(int, count);
    QFETCH(QString, matrix);
    QFETCH(bool, table);
    const ReportContent content =
        BuildReportContent(SolveReportProblem(Diagonal(count), '.', TNumberRule::Written), '.');
    const ReportTable& securities = Section(content, "Исходные данные")->tables.at(0);
    QCOMPARE(static_cast<int>(securities.rows.size()), count);
    const bool large = count > kReportCovarianceUpTo;
    QCOMPARE(securities.header.back(),
             std::string(large ? "Волатильность" : "Ожидаемая доходность"));
    if (large) QCOMPARE(Row(securities, "4").at(2), std::string("0.2"));  // sqrt(0.04)
    const ReportSection* shown = Section(content, matrix.toStdString());
    QVERIFY(shown != nullptr);
    QCOMPARE(shown->tables.size(), std::size_t{table ? 1u : 0u});
    if (!table) {
      QVERIFY(Contains(shown->paragraphs, "Матрица корреляций 17 × 17 не приводится"));
      return;
    }
    // Row 3: security 3's covariances or correlations with 1, 2, 3, ...
    const std::vector<std::string> third = Row(shown->tables.at(0), "3");
    QCOMPARE(third.at(3), std::string(large ? "1.00" : "0.03"));
    QCOMPARE(third.at(1), std::string(large ? "0.00" : "0"));
  }

  // An answer that fails says why, and its numbers are left out, not made up.
  void FailedAnswersSayWhy() {
    Problem singular = ThreeSecurities('.');
    for (int r = 1; r <= 3; ++r) singular.CovCell(3, r) = singular.CovCell(1, r);
    for (int c = 1; c <= 3; ++c) singular.CovCell(c, 3) = singular.CovCell(c, 1);
    const ReportContent content =
        BuildReportContent(SolveReportProblem(singular, '.', TNumberRule::Written), '.');
    const ReportSection* answers = Section(content, "Ответы");
    QVERIFY(!answers->paragraphs.empty());
    QCOMPARE(Row(answers->tables.at(0), "Без ограничений").at(1), std::string("—"));
    QVERIFY(!Section(content, "Проверка ковариационной матрицы")->paragraphs.empty());
    QVERIFY(Section(content, "Проверка ковариационной матрицы")->paragraphs.front() !=
            "Замечаний нет.");
  }

  // Limits the target cannot meet: the third answer is named with the reason, without numbers.
  void LimitsThatRefuseTheTarget() {
    Problem problem = ThreeSecurities('.');
    problem.limits.upper = {"0.2", "0.2", "0.2"};
    const ReportContent content =
        BuildReportContent(SolveReportProblem(problem, '.', TNumberRule::Written), '.');
    const ReportSection* answers = Section(content, "Ответы");
    QCOMPARE(Row(answers->tables.at(0), "С ограничениями").at(2), std::string("—"));
    QVERIFY(Contains(answers->paragraphs, "С ограничениями: "));
    QCOMPARE(Section(content, "Веса")->tables.at(0).header.back(), std::string("С ограничениями"));
  }

  void UnreadableNumberIsNamed() {
    Problem problem = ThreeSecurities('.');
    problem.CovCell(2, 3) = "x";
    try {
      (void)SolveReportProblem(problem, '.', TNumberRule::Written);
      QFAIL("no error");
    } catch (const EProblemValueError& e) {
      QCOMPARE(e.Cell().column, 2);
      QCOMPARE(e.Cell().row, 3);
    }
  }

  // The PDF's text and the HTML hold the numbers of the content; the HTML carries its images.
  void DocumentsHoldTheNumbers() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const MadeReport report = MakeReport(
        SolveReportProblem(ThreeSecurities(','), ',', TNumberRule::Written), "пример.txt", ',');
    QCOMPARE(static_cast<int>(report.images.size()), 3);
    const QString pdf = dir.filePath(QStringLiteral("отчёт.pdf"));
    const QString html = dir.filePath(QStringLiteral("отчёт.html"));
    QCOMPARE(WriteReport(pdf, ReportFormat::Pdf, report.content, report.images), QString());
    QCOMPARE(WriteReport(html, ReportFormat::Html, report.content, report.images), QString());
    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString htmlText = QString::fromUtf8(page.readAll());
    QCOMPARE(htmlText.count(QStringLiteral("src=\"data:image/png;base64,")), 3);
    const QString pdfText = PdfText(pdf);
    for (const QString& text : {htmlText, pdfText}) {
      for (const char* w : example::kWeights)
        QVERIFY2(text.contains(QString::fromStdString(WithSeparator(w, ','))), w);
      QVERIFY(text.contains(QStringLiteral("0,1971386222")));
      QVERIFY(text.contains(QStringLiteral("Граница эффективности")));
      QVERIFY(text.contains(QStringLiteral("пример.txt")));
    }
    // A folder that is not there: the reason, and no file.
    const QString nowhere = dir.filePath(QStringLiteral("нет/отчёт.pdf"));
    QVERIFY(!WriteReport(nowhere, ReportFormat::Pdf, report.content, report.images).isEmpty());
    QVERIFY(!QFile::exists(nowhere));
  }
};

int main(int argc, char** argv) {
  Synchronizer::SetMainThread();
  TApplication app(argc, argv);
  ReportContentTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "ReportContentTest.moc"
