// The analysis window's «Покупка»: the order in whole lots for a budget read back against
// hand-solved orders, the choice of the answer bought, the messages naming the security, the
// fields' number filter, the edited prices handed to the problem, the copy and the CSV.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstdlib>
#include <functional>

#include "app/analysis/AnalysisWindow.h"
#include "app/analysis/PurchaseView.h"
#include "calc/LongOnlyFrontier.h"
#include "platform/DecimalSeparator.h"
#include "support/AnalysisRun.h"

using namespace kelvora;

namespace {

// Returns 0.1, 0.15, 0.2; at 0.15 both answers are (15, 14, 15) / 44; at 0.2 the plain answer
// is (-60, 120, 160) / 220 and the long-only one (0, 0, 1). Lots: 10 at 271.9, 1 at 6850,
// 1 at 100.
AnalysisData ThreeSecurities(Extended target) {
  AnalysisData data;
  data.count = 3;
  data.names = {"Сбер", "ГМК", "Облигация"};
  data.returns = {0.1L, 0.15L, 0.2L};
  data.cov = {0.04L, 0.01L, 0, 0.01L, 0.09L, 0.02L, 0, 0.02L, 0.16L};
  data.target = target;
  data.run = testing::SolveAnalysisData(data);
  LongOnlySolver solver(3, data.returns, data.cov);
  (void)solver.Solve(std::atomic<bool>{false});
  const LongOnlyPortfolio p = solver.PortfolioAt(target);
  if (p.status == LongOnlyStatus::Solved)
    data.longOnlyAtTarget = LongOnlyCornerPoint{p.ret, p.risk, p.weights};
  data.prices = {std::string("271") + DecimalSeparator() + "9", "6850", "100"};
  data.lots = {"10", "1", "1"};
  return data;
}

QString Cell(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item != nullptr ? item->text() : QString();
}

QStringList Column(const QTableWidget* table, int column) {
  QStringList texts;
  for (int row = 0; row < table->rowCount(); ++row) texts << Cell(table, row, column);
  return texts;
}

void ComposeAndWait(PurchaseView& view) {
  view.Compose();
  QTRY_VERIFY(!view.Pending());
}

}  // namespace

class PurchaseViewTest : public QObject {
  Q_OBJECT

 private slots:
  // The screenshot is taken in the locale it is run in.
  void initTestCase() {
    if (std::getenv("KELVORA_SCREENSHOT") == nullptr) setenv("LC_ALL", "C", 1);
  }

  // Targets 102 272.73, 95 454.55 and 102 272.73 of 300 000: 37 lots of 2719, 14 of 6850 and
  // 1023 of 100 cost 298 803 (the least deviation, checked by brute force in the library's
  // tests); the tracking risk is that of the command's order.
  void HandSolvedOrder() {
    AnalysisWindow window;
    window.ShowAnalysis(ThreeSecurities(0.15L));
    PurchaseView& view = *window.Purchase();
    QCOMPARE(window.Tabs()->tabText(window.Tabs()->indexOf(&view)), QStringLiteral("Покупка"));
    QCOMPARE(Column(view.Prices(), 1), QStringList({"271.9", "6850", "100"}));
    view.Budget()->setText(QStringLiteral("300000"));
    view.Compose();
    QVERIFY(view.Pending());  // on a worker: the window stays live
    QTRY_VERIFY(!view.Pending());
    QCOMPARE(Column(view.Order(), 0), QStringList({"Сбер", "ГМК", "Облигация"}));
    QCOMPARE(Column(view.Order(), 1), QStringList({"37", "14", "1023"}));
    QCOMPARE(Column(view.Order(), 2), QStringList({"100603", "95900", "102300"}));
    const double targets[] = {300000.0 * 15 / 44, 300000.0 * 14 / 44, 300000.0 * 15 / 44};
    const double amounts[] = {100603, 95900, 102300};
    for (int row = 0; row < 3; ++row) {
      QVERIFY(std::abs(Cell(view.Order(), row, 3).toDouble() - amounts[row] / 300000) < 1e-8);
      QVERIFY(std::abs(Cell(view.Order(), row, 4).toDouble() - (amounts[row] - targets[row])) <
              1e-6);
    }
    QCOMPARE(view.Cash()->text(), QStringLiteral("Остаток: 1197"));
    const double risk = view.Risk()->text().section(QStringLiteral(": "), 1).toDouble();
    QVERIFY2(std::abs(risk - 0.0011309162996295) < 1e-12, qPrintable(view.Risk()->text()));
    QVERIFY(view.Message()->text().startsWith(QStringLiteral("Потрачено 298803")));
  }

  // The user picks whose weights are bought: the plain answer sells Сбер short, the long-only
  // one buys the bond alone, 3000 lots for the whole budget.
  void ChosenAnswerIsBought() {
    PurchaseView view;
    view.ShowAnalysis(ThreeSecurities(0.2L));
    QCOMPARE(view.Answer()->count(), 2);
    view.Budget()->setText(QStringLiteral("300000"));
    ComposeAndWait(view);
    QVERIFY(Cell(view.Order(), 0, 1).startsWith(QLatin1Char('-')));
    view.Answer()->setCurrentIndex(1);  // makes the order again
    QTRY_VERIFY(!view.Pending());
    QCOMPARE(Column(view.Order(), 1), QStringList({"0", "0", "3000"}));
    QCOMPARE(view.Cash()->text(), QStringLiteral("Остаток: 0"));
    // A new run of the same problem keeps the choice and makes its order at once.
    view.ShowAnalysis(ThreeSecurities(0.2L));
    QTRY_VERIFY(!view.Pending());
    QCOMPARE(view.Answer()->currentIndex(), 1);
    QCOMPARE(Column(view.Order(), 1), QStringList({"0", "0", "3000"}));
  }

  // Each refusal names the field and the security; no order is left shown.
  void BadInputIsNamed() {
    struct Case {
      const char* budget;
      int row;
      int column;
      const char* text;
      const char* message;
    };
    const Case cases[] = {
        {"", 0, 1, "271.9", "Введите бюджет покупки"},
        {"300000", 1, 1, "x", "Цена: бумага 2 (ГМК): ожидалось число, найдено «x»"},
        {"300000", 1, 1, "", "Нет цены: бумага 2 (ГМК) — цена не задана"},
        {"300000", 0, 1, "0", "Нет цены: бумага 1 (Сбер) — цена 0 не положительна"},
        {"300000", 2, 2, "1.5",
         "Размер лота должен быть целым положительным числом: бумага 3 (Облигация) — лот 1.5"},
        {"300000", 2, 2, "y", "Лот: бумага 3 (Облигация): ожидалось число, найдено «y»"},
        {"50", 0, 1, "271.9", "Бюджета 50 не хватает ни на один лот ни одной бумаги"},
    };
    for (const Case& c : cases) {
      PurchaseView view;
      view.ShowAnalysis(ThreeSecurities(0.15L));
      view.Budget()->setText(QString::fromUtf8(c.budget));
      view.Prices()->item(c.row, c.column)->setText(QString::fromUtf8(c.text));
      ComposeAndWait(view);
      QCOMPARE(view.Message()->text(), QString::fromUtf8(c.message));
      QCOMPARE(view.Order()->rowCount(), 0);
      QVERIFY(view.Cash()->text().isEmpty());
    }
  }

  // Digits and one decimal mark, either key giving the program's; a lot takes digits only.
  void FieldsTakeNumbersOnly() {
    PurchaseView view;
    view.show();
    view.ShowAnalysis(ThreeSecurities(0.15L));
    QTest::keyClicks(view.Budget(), QStringLiteral("1a2,5.7-"));
    QCOMPARE(view.Budget()->text(), QStringLiteral("12.57"));
    const std::pair<int, QString> cells[] = {{1, QStringLiteral("3.51")},
                                             {2, QStringLiteral("351")}};
    for (const auto& [column, shown] : cells) {
      view.Prices()->setCurrentCell(0, column);
      view.Prices()->editItem(view.Prices()->item(0, column));
      QLineEdit* editor = nullptr;  // the open one: a closed editor may await its deletion
      for (QLineEdit* e : view.Prices()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
      QVERIFY(editor != nullptr);
      editor->clear();
      QTest::keyClicks(editor, QStringLiteral("3,5.1"));
      QCOMPARE(editor->text(), shown);
      QTest::keyClick(editor, Qt::Key_Return);
    }
  }

  // An edited price or lot goes back to the problem (its file keeps it) and makes the order
  // again; the order is copied as tab-separated rows and saved as CSV with the cash left.
  void EditsReachTheProblemAndTheOrderIsExported() {
    PurchaseView view;
    view.ShowAnalysis(ThreeSecurities(0.15L));
    view.Budget()->setText(QStringLiteral("300000"));
    ComposeAndWait(view);
    std::vector<std::vector<std::string>> edited;
    QObject::connect(&view, &PurchaseView::OrderTextsEdited, &view,
                     [&edited](const auto& prices, const auto& lots) {
                       edited.push_back(prices);
                       edited.push_back(lots);
                     });
    view.Prices()->item(2, 2)->setText(QStringLiteral("1000"));
    QCOMPARE(edited.size(), std::size_t{2});
    QCOMPARE(edited[0], (std::vector<std::string>{"271.9", "6850", "100"}));
    QCOMPARE(edited[1], (std::vector<std::string>{"10", "1", "1000"}));
    QTRY_VERIFY(!view.Pending());
    // 102 272.73 of lots of 100 000: one lot.
    QCOMPARE(Cell(view.Order(), 2, 1), QStringLiteral("1"));

    const QStringList lines = view.OrderText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.front(), QStringLiteral("Бумага\tЛотов\tСумма\tДоля\tОтклонение"));
    QVERIFY(lines.back().startsWith(QStringLiteral("Остаток\t\t")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.csv"));
    QVERIFY(view.Save(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    QVERIFY(csv.startsWith(QStringLiteral("Бумага;Лотов;Сумма;Доля;Отклонение\r\nСбер;")));
    QCOMPARE(csv.count(QStringLiteral("\r\n")), 5);
    QVERIFY(!view.Save(dir.filePath(QStringLiteral("no/such/folder.csv"))));
  }

  // Every control a user reaches has a name a screen reader says.
  void ControlsAreNamed() {
    PurchaseView view;
    view.ShowAnalysis(ThreeSecurities(0.15L));
    int named = 0;
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
      const bool control = qobject_cast<const QLineEdit*>(widget) != nullptr ||
                           qobject_cast<const QComboBox*>(widget) != nullptr ||
                           qobject_cast<const QAbstractButton*>(widget) != nullptr ||
                           qobject_cast<const QTableWidget*>(widget) != nullptr;
      if (!control || widget->focusPolicy() == Qt::NoFocus) continue;
      QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->objectName()));
      ++named;
    }
    QCOMPARE(named, 7);  // budget, answer, compose, two tables, copy, save
  }

  // With KELVORA_SCREENSHOT=FILE (under Xvfb) the window on this tab is saved for the README.
  void Screenshot() {
    const char* path = std::getenv("KELVORA_SCREENSHOT");
    if (path == nullptr) QSKIP("KELVORA_SCREENSHOT not set");
    AnalysisWindow window;
    window.resize(760, 560);
    window.show();
    window.ShowAnalysis(ThreeSecurities(0.15L));
    window.Tabs()->setCurrentWidget(window.Purchase());
    window.Purchase()->Budget()->setText(QStringLiteral("300000"));
    ComposeAndWait(*window.Purchase());
    QTest::qWait(200);
    QVERIFY(window.grab().save(QString::fromLocal8Bit(path)));
  }
};

QTEST_MAIN(PurchaseViewTest)
#include "PurchaseViewTest.moc"
