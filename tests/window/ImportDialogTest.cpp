// «Импорт истории цен…»: the dialog's choices and what it shows for them, its refusals, and
// the tables filled (or left alone) through the window's button, under a decimal comma.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ImportDialog.h"
#include "WindowFixture.h"
#include "platform/FloatConvert.h"
#include "problem/TableProblem.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/LocaleOverride.h"
#include "support/ModalAnswer.h"
#include "support/ScreenReader.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// Month ends: 12 periods a year. Simple returns: A 0.1 then 0.2, B 0.3 then 0.1, so per
// month mean A 0.15, B 0.2; variance A 0.005, B 0.02; covariance -0.01 (divisor T - 1 = 1).
constexpr const char* kMonthly =
    "Дата;A;B\r\n"
    "2024-01-31;100;100\r\n"
    "2024-02-29;110;130\r\n"
    "2024-03-31;132;143\r\n";
// The same months, newest first, and one date left out for an empty cell.
constexpr const char* kMonthlyGap =
    "Дата;A;B\r\n"
    "2024-04-30;132;143\r\n"
    "2024-03-31;;140\r\n"
    "2024-02-29;110;130\r\n"
    "2024-01-31;100;100\r\n";

// Per month: mean (A, B), covariance (AA, AB, BB).
constexpr long double kMean[2] = {0.15L, 0.2L};
constexpr long double kCov[3] = {0.005L, -0.01L, 0.02L};

long double Number(const QString& text) {
  return StrToFloat(text.toStdString(), ',');
}

bool Near(long double value, long double expected) {
  return std::fabs(value - expected) <= 1e-12L * std::max(1.0L, std::fabs(expected));
}

QString ProblemText(const TfrmMain& w) {
  const Problem p = ProblemFromTables(*w.sgCovTable, *w.veEffect, w.edEE->text().toStdString());
  QString text = QString::number(p.count) + QLatin1Char('|');
  for (const std::string& cell : p.covGrid) text += QString::fromStdString(cell) + QLatin1Char(' ');
  for (const std::string& r : p.returns) text += QString::fromStdString(r) + QLatin1Char(' ');
  return text + QString::fromStdString(p.targetReturn);
}

// The window's tables hold the monthly example at `periods` a year.
void VerifyTables(const TfrmMain& w, int periods) {
  QCOMPARE(w.sePn->Value(), 2);
  QCOMPARE(w.sgCovTable->RowCount(), 3);
  QCOMPARE(w.veEffect->RowCount(), 3);
  for (int k = 1; k <= 2; ++k)
    QVERIFY2(Near(Number(w.veEffect->Cells(1, k)), kMean[k - 1] * periods),
             qPrintable(w.veEffect->Cells(1, k)));
  QVERIFY(Near(Number(w.sgCovTable->Cells(1, 1)), kCov[0] * periods));
  QVERIFY(Near(Number(w.sgCovTable->Cells(1, 2)), kCov[1] * periods));
  QVERIFY(Near(Number(w.sgCovTable->Cells(2, 1)), kCov[1] * periods));
  QVERIFY(Near(Number(w.sgCovTable->Cells(2, 2)), kCov[2] * periods));
  QVERIFY(w.sgCovTable->Cells(2, 2).contains(QLatin1Char(',')));
}

// A history of `count` securities over three dates.
std::string WideHistory(int count) {
  std::string text = "Дата";
  for (int k = 1; k <= count; ++k) text += ";S" + std::to_string(k);
  for (int row = 0; row < 3; ++row) {
    text += "\n2024-0" + std::to_string(row + 1) + "-15";
    for (int k = 1; k <= count; ++k) text += ";" + std::to_string(100 + (row + 1) * (k % 7 + 1));
  }
  return text + "\n";
}

}  // namespace

class ImportDialogTest : public QObject {
  Q_OBJECT

 private:
  TRecordingReporter reporter;
  std::unique_ptr<TfrmMain> window;
  std::optional<TLocaleOverride> locale;

 private slots:
  void initTestCase() {
    // The folder used last goes to a test location, not the user's settings.
    QStandardPaths::setTestModeEnabled(true);
  }

  void init() {
    reporter.messages.clear();
    locale.emplace();
    TLocaleOverride::Set("LC_ALL", "ru_RU.UTF-8");
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
  }

  void cleanup() {
    DestroyMainWindow(window);
    locale.reset();
  }

  void FillWritesTheEstimateIntoTheTables() {
    TfrmMain& w = *window;
    w.edEE->setText(QStringLiteral("0,17"));
    w.veWeigth->SetCells(1, 1, QStringLiteral("0,5"));
    ImportDialog dialog(kMonthly, QStringLiteral("prices.csv"), &w);
    QCOMPARE(dialog.DetectedPeriods(), std::optional<int>(12));
    QCOMPARE(dialog.periodsBox->currentData().toInt(), 12);
    QCOMPARE(dialog.periodsNote->text(), QStringLiteral("определено по датам"));
    QCOMPARE(dialog.previewTable->rowCount(), 4);
    QCOMPARE(dialog.previewTable->item(2, 2)->text(), QStringLiteral("130"));
    QCOMPARE(dialog.countValue->text().left(1), QStringLiteral("2"));
    QCOMPARE(dialog.rangeValue->text(), QStringLiteral("2024-01-31 — 2024-03-31"));
    QVERIFY(dialog.fillButton->isEnabled());
    QVERIFY(dialog.errorLabel->isHidden());

    dialog.fillButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    w.ApplyImportedProblem(dialog.Result());
    VerifyTables(w, 12);
    QCOMPARE(w.edEE->text(), QStringLiteral("0,17"));
    QCOMPARE(w.veWeigth->Cells(1, 1), w.ZeroText());
    // The last prices belong to the problem now: its file keeps them for an order.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("imported.txt"));
    QVERIFY(w.SaveProblemFile(path));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    QVERIFY2(text.contains(QStringLiteral("\nprice 132 143\n")), qPrintable(text));
  }

  void CancelChangesNothing() {
    TfrmMain& w = *window;
    w.sgCovTable->SetCells(2, 1, QStringLiteral("0,3"));
    const QString before = ProblemText(w);
    ImportDialog dialog(kMonthly, QStringLiteral("prices.csv"), &w);
    dialog.cancelButton->click();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ProblemText(w), before);
  }

  void ChoicesUpdateWhatWillBeFilledIn() {
    ImportDialog dialog(kMonthlyGap, QStringLiteral("gap.csv"), window.get());
    QCOMPARE(dialog.droppedValue->text(), QStringLiteral("1"));
    QCOMPARE(dialog.rangeValue->text(), QStringLiteral("2024-01-31 — 2024-04-30"));
    QCOMPARE(dialog.intensityValue->text(), QStringLiteral("не применяется"));
    // Over the gap A rises 110 -> 132 in one return: 0.1 and 0.2 as before.
    QCOMPARE(dialog.valuesTable->item(0, 1)->text(), QStringLiteral("1,8"));

    dialog.periodsBox->setCurrentIndex(dialog.periodsBox->findData(1));
    QCOMPARE(dialog.periodsNote->text(), QStringLiteral("по датам: 12"));
    QCOMPARE(dialog.valuesTable->item(0, 1)->text(), QStringLiteral("0,15"));
    QCOMPARE(dialog.valuesTable->item(1, 2)->text(), QStringLiteral("0,02"));
    QCOMPARE(dialog.Estimate().report.periodsPerYear, 1);

    dialog.shrinkBox->setChecked(true);
    QVERIFY(dialog.Estimate().report.shrinkageIntensity.has_value());
    QVERIFY(dialog.intensityValue->text() != QStringLiteral("не применяется"));

    dialog.logButton->setChecked(true);
    QCOMPARE(dialog.valuesTable->item(0, 1)->text(),
             QString::fromStdString(FloatToStrF((std::log(1.1L) + std::log(1.2L)) / 2,
                                                TFloatFormat::ffGeneral, 6, 2, ',')));
    dialog.returnsButton->setChecked(true);
    QVERIFY(!dialog.logButton->isEnabled());
  }

  // The labels that show what will be filled in are read by their values, with what each
  // value is as description.
  void ValueLabelsAreReadByTheirText() {
    ImportDialog dialog(kMonthlyGap, QStringLiteral("gap.csv"), window.get());
    const std::vector<std::pair<QLabel*, QString>> labels = {
        {dialog.countValue, QStringLiteral("Число бумаг")},
        {dialog.rangeValue, QStringLiteral("Даты")},
        {dialog.droppedValue, QStringLiteral("Пропущено дат")},
        {dialog.intensityValue, QStringLiteral("Интенсивность сжатия")},
        {dialog.periodsNote, QStringLiteral("Откуда число периодов")},
        {dialog.errorLabel, QStringLiteral("Ошибка")},
    };
    for (const auto& [label, role] : labels)
      QCOMPARE(ScreenReaderReads(label), QStringList({label->text(), role}));
    QCOMPARE(ScreenReaderReads(dialog.rangeValue)[0], QStringLiteral("2024-01-31 — 2024-04-30"));
  }

  void WithoutDatesThePeriodsMustBeChosen() {
    ImportDialog dialog("A;B\n100;100\n110;130\n132;143\n", QStringLiteral("nodates.csv"),
                        window.get());
    QCOMPARE(dialog.periodsBox->currentIndex(), -1);
    QCOMPARE(dialog.periodsNote->text(), QStringLiteral("в файле нет дат"));
    QVERIFY(!dialog.fillButton->isEnabled());
    QVERIFY(!dialog.errorLabel->text().isEmpty());
    dialog.periodsBox->setCurrentIndex(dialog.periodsBox->findData(252));
    QVERIFY(dialog.fillButton->isEnabled());
    QCOMPARE(dialog.valuesTable->item(0, 1)->text(), QStringLiteral("37,8"));
  }

  void ErrorsDisableFill_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("non-positive price")
        << QStringLiteral("Дата;A;B\n2024-01-31;100;100\n2024-02-29;0;130\n2024-03-31;1;2\n")
        << QStringLiteral("Строка 3, столбец 2 («A»)");
    QTest::newRow("not a number")
        << QStringLiteral("Дата;A;B\n2024-01-31;100;100\n2024-02-29;x;130\n2024-03-31;1;2\n")
        << QStringLiteral("Строка 3, столбец 2 («A»)");
    QTest::newRow("one date") << QStringLiteral("Дата;A;B\n2024-01-31;100;100\n")
                              << QStringLiteral("Слишком мало дат");
    QTest::newRow("a price ratio beyond the range")
        << QStringLiteral(
               "Дата;A;B\n2024-01-31;1e-4000;100\n2024-02-29;1e4000;130\n"
               "2024-03-31;1;2\n")
        << QStringLiteral(
               "Строка 3, столбец 2 («A»): доходность от цены строки 2 выходит за "
               "пределы чисел");
    QTest::newRow("a column with two decimal marks")
        << QStringLiteral(
               "Дата,A,B\n2024-01-31,998.50,100\n2024-02-29,\"1,001\",130\n"
               "2024-03-31,1000,2\n")
        << QStringLiteral("Строка 3, столбец 2 («A»): «1,001» записано с десятичной запятой");
    QTest::newRow("101 securities") << QString::fromStdString(WideHistory(101))
                                    << QString::fromStdString(CountRefusedText(101));
  }

  void ErrorsDisableFill() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    const QString before = ProblemText(*window);
    const std::string bytes = text.toStdString();
    ImportDialog dialog(bytes, QStringLiteral("bad.csv"), window.get());
    QVERIFY(!dialog.fillButton->isEnabled());
    QVERIFY(!dialog.errorLabel->isHidden());
    QCOMPARE(dialog.errorLabel->text(), QString::fromStdString(dialog.Estimate().message));
    QVERIFY2(dialog.errorLabel->text().startsWith(message), qPrintable(dialog.errorLabel->text()));
    QCOMPARE(dialog.valuesTable->rowCount(), 0);
    // An accept that slips through (Enter on the default button) does nothing.
    QMetaObject::invokeMethod(dialog.fillButton, "click");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ProblemText(*window), before);
  }

  // The failing cell is marked in the preview, its row added when it lies past the first rows,
  // and the mark goes with the failure; a history that cannot be read says nothing of dates.
  void TheBadCellIsMarkedInThePreview_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("note");
    QTest::newRow("not a number")
        << QStringLiteral("Дата;A;B\n2024-01-31;100;100\n2024-02-29;x;130\n2024-03-31;1;2\n") << 3
        << 2 << QString();
    QTest::newRow("bad date")
        << QStringLiteral("Дата;A;B\n2024-01-31;100;100\n2024-02-3x;110;130\n2024-03-31;1;2\n") << 3
        << 1 << QString();
    QTest::newRow("a price of zero")
        << QStringLiteral("Дата;A;B\n2024-01-31;100;100\n2024-02-29;100;0\n2024-03-31;1;2\n") << 3
        << 3 << QStringLiteral("определено по датам");
    QString late = QStringLiteral("A;B\n");
    for (int k = 0; k < 9; ++k) late += QStringLiteral("100;%1\n").arg(100 + k);
    late += QStringLiteral("101;?\n");
    QTest::newRow("past the first rows") << late << 11 << 2 << QString();
  }
  void TheBadCellIsMarkedInThePreview() {
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, field);
    QFETCH(QString, note);
    ImportDialog dialog(text.toStdString(), QStringLiteral("bad.csv"), window.get());
    QCOMPARE(dialog.periodsNote->text(), note);
    const auto marked = [&dialog] {
      std::vector<std::pair<QString, int>> cells;
      QTableWidget* preview = dialog.previewTable;
      for (int r = 0; r < preview->rowCount(); ++r)
        for (int c = 0; c < preview->columnCount(); ++c)
          if (preview->item(r, c) != nullptr && !preview->item(r, c)->toolTip().isEmpty())
            cells.emplace_back(preview->verticalHeaderItem(r)->text(), c + 1);
      return cells;
    };
    QCOMPARE(marked(), (std::vector<std::pair<QString, int>>{{QString::number(line), field}}));
    // The first six lines, then the failing one.
    const int row = line > 6 ? dialog.previewTable->rowCount() - 1 : line - 1;
    QTableWidgetItem* cell = dialog.previewTable->item(row, field - 1);
    QCOMPARE(cell->toolTip(), dialog.errorLabel->text());
    QCOMPARE(cell->background().color(), QColor(255, 205, 205));
    // Read as returns, a zero is a valid value: the failure and its mark are gone.
    if (!note.isEmpty()) {
      dialog.returnsButton->setChecked(true);
      QVERIFY(dialog.fillButton->isEnabled());
      QVERIFY(marked().empty());
    }
  }

  // Opened where a problem is expected, a dated price history is offered to the import; the
  // tables change only through «Заполнить». A broken problem table keeps its layout error.
  void AHistoryOpenedAsAProblemIsOfferedToTheImport_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("proceed");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("filled");
    QTest::newRow("history, imported") << QString::fromUtf8(kMonthly) << true << true << true;
    QTest::newRow("history, declined") << QString::fromUtf8(kMonthly) << false << true << false;
    QTest::newRow("neither") << QStringLiteral("это не задача\n") << true << false << false;
  }
  void AHistoryOpenedAsAProblemIsOfferedToTheImport() {
    QFETCH(QString, text);
    QFETCH(bool, proceed);
    QFETCH(bool, asked);
    QFETCH(bool, filled);
    TfrmMain& w = *window;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prices.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    const QString before = ProblemText(w);
    reporter.warnings.clear();
    reporter.proceedAnswer = proceed;
    QString dialogTitle;
    const ModalAnswer<ImportDialog> answer([&dialogTitle](ImportDialog* dialog) {
      dialogTitle = dialog->windowTitle();
      dialog->fillButton->click();
    });
    QVERIFY(!w.OpenProblemFile(path));
    QCOMPARE(reporter.warnings.size(), std::size_t{asked ? 1u : 0u});
    if (asked) {
      QVERIFY2(QString::fromStdString(reporter.warnings[0].text)
                   .startsWith(QStringLiteral("Файл «prices.csv» — не задача, а история цен")),
               reporter.warnings[0].text.c_str());
    }
    // Declining is an answer, not a failure: no error box after it.
    QCOMPARE(reporter.messages.size(), std::size_t{asked ? 0u : 1u});
    if (filled) {
      QCOMPARE(dialogTitle, QStringLiteral("Импорт истории цен — prices.csv"));
      VerifyTables(w, 12);
    } else {
      QCOMPARE(ProblemText(w), before);
    }
    reporter.proceedAnswer = true;
  }

  // Two returns for 100 securities: the estimate may be filled in, but the dialog says the
  // matrix is singular and points to the shrinkage, which mends it.
  void A100SecurityHistoryFitsAndItsSingularMatrixIsSaid() {
    ImportDialog dialog(WideHistory(100), QStringLiteral("wide.csv"), window.get());
    QVERIFY2(dialog.fillButton->isEnabled(), qPrintable(dialog.errorLabel->text()));
    QCOMPARE(dialog.valuesTable->rowCount(), 100);
    QVERIFY(!dialog.warningLabel->isHidden());
    QCOMPARE(dialog.warningLabel->text(),
             QStringLiteral("Ковариационная матрица вырождена: по 2 доходностям её ранг не больше "
                            "1, а бумаг 100, и риск по ней вышел бы ложно близким к нулю; "
                            "включите «Сжатие Ледуа–Вольфа»"));
    dialog.shrinkBox->setChecked(true);
    QVERIFY(dialog.warningLabel->isHidden());
    QVERIFY(dialog.fillButton->isEnabled());
    dialog.shrinkBox->setChecked(false);
    QVERIFY(!dialog.warningLabel->isHidden());
  }

  // Prices of several times of a day: the last of each day is used, and the dialog says how
  // many rows were left out so.
  void TimesOfOneDayAreSaidToBeDropped() {
    ImportDialog dialog(
        "Дата;A;B\n2024-01-31 10:00;90;90\n2024-01-31 18:00;100;100\n"
        "2024-02-29;110;130\n2024-03-31;132;143\n",
        QStringLiteral("intraday.csv"), window.get());
    QVERIFY(dialog.fillButton->isEnabled());
    QCOMPARE(dialog.droppedValue->text(),
             QStringLiteral("0; строк внутри дня: 1 (из строк дня берётся последняя)"));
    QCOMPARE(dialog.valuesTable->item(0, 1)->text(), QStringLiteral("1,8"));
  }

  // A file beyond the bound the command sets is refused with a box before it is read, and the
  // tables stay as they were.
  void AFileBeyondTheBoundIsRefused() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("huge.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64{513} << 20));  // sparse: nothing is written
    file.close();
    const QString before = ProblemText(*window);
    const ModalAnswer<QFileDialog> chooseFile([path](QFileDialog* files) {
      auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name != nullptr);
      name->setText(path);
      static_cast<QDialog*>(files)->accept();
    });
    window->btnImport->click();
    QCOMPARE(reporter.messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(reporter.messages[0].text),
             QStringLiteral("Не удаётся прочитать «huge.csv»: больше 512 МиБ, это не история цен"));
    QCOMPARE(ProblemText(*window), before);
  }

  // The whole way: the button, the file dialog, the import dialog, the tables.
  void TheButtonImportsAFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("prices.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kMonthly);
    file.close();

    TfrmMain& w = *window;
    QVERIFY(w.btnImport->isEnabled());
    QCOMPARE(w.btnImport->toolTip(), QStringLiteral("Импорт истории цен…"));
    const QString before = ProblemText(w);
    for (const bool fill : {false, true}) {
      const ModalAnswer<QFileDialog> chooseFile([path](QFileDialog* files) {
        // As typed: selectFile leaves a focused name field alone.
        auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name != nullptr);
        name->setText(path);
        static_cast<QDialog*>(files)->accept();
      });
      const ModalAnswer<ImportDialog> answer([fill](ImportDialog* dialog) {
        (fill ? dialog->fillButton : dialog->cancelButton)->click();
      });
      w.btnImport->click();
      if (!fill) QCOMPARE(ProblemText(w), before);
    }
    VerifyTables(w, 12);
    QVERIFY(reporter.messages.empty());
  }
};

KELVORA_WINDOW_TEST_MAIN(ImportDialogTest)
#include "ImportDialogTest.moc"
