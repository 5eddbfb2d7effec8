// The window right after start-up, creation when a resource is missing, and a failed start-up.

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <new>

#include "Startup.h"
#include "WindowFixture.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "qtplatform/Animate.h"
#include "qtplatform/Edit.h"
#include "qtplatform/Hint.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StatusBar.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

using namespace kelvora;
using namespace kelvora::testing;

// QtTest calls init before each test slot and cleanup after it, so every slot starts with an empty
// reporter and no hidden resources, and ends with its window destroyed.
class StartupTest : public QObject {
  Q_OBJECT

 private:
  // Collects each message box that window creation or guarded start-up would show, with its
  // caption and text, so the slots can check the boxes instead of seeing them.
  TRecordingReporter reporter;
  // Held as a member rather than a local so that cleanup destroys the window even when a failed
  // check returns from the slot early.
  std::unique_ptr<TfrmMain> window;

  // Every value cell of the three tables and the target return.
  static QStringList ValueTexts(const TfrmMain& w) {
    // Starts at row 1 and column 1 to skip the title row and column. For the 4 x 4 design this
    // gives the 9 covariance values, then rows 1 to 3 of returns and weights interleaved, then the
    // target return: 16 texts.
    QStringList texts;
    for (int r = 1; r < w.sgCovTable->RowCount(); ++r)
      for (int c = 1; c < w.sgCovTable->ColCount(); ++c) texts << w.sgCovTable->Cells(c, r);
    for (int r = 1; r <= 3; ++r) texts << w.veEffect->Cells(1, r) << w.veWeigth->Cells(1, r);
    texts << w.edEE->text();
    return texts;
  }

 private slots:
  void init() {
    reporter.messages.clear();
    // Passing nullptr drops any resource filter, so this slot's window loads every resource the
    // earlier slot may have hidden.
    SetHiddenResources(nullptr);
  }

  void cleanup() {
    DestroyMainWindow(window);
    // Reset here too, so a filter set by this slot cannot reach window code that runs after the
    // last slot.
    SetHiddenResources(nullptr);
  }

  void InitialStateMatchesTheDesign() {
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    TfrmMain& w = *window;
    QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Kelvora"));
    QCOMPARE(w.size(), QSize(662, 443));
    QVERIFY(reporter.messages.empty());

    // The zero text follows the platform's decimal separator with five fractional digits: with ','
    // it is "0,00000", with '.' it is "0.00000".
    const QString zero = QStringLiteral("0") + QLatin1Char(DecimalSeparator()) + "00000";
    QCOMPARE(w.ZeroText(), zero);
    QCOMPARE(w.sgCovTable->RowCount(), 4);
    QCOMPARE(w.sgCovTable->ColCount(), 4);
    QCOMPARE(w.sgCovTable->Cells(0, 0), QStringLiteral("Бумаги"));
    for (int k = 1; k <= 3; ++k) {
      QCOMPARE(w.sgCovTable->Cells(0, k), QString::number(k));
      QCOMPARE(w.sgCovTable->Cells(k, 0), QString::number(k));
      QCOMPARE(w.veEffect->Cells(0, k), QString::number(k));
      QCOMPARE(w.veWeigth->Cells(0, k), QString::number(k));
    }
    QCOMPARE(w.veEffect->RowCount(), 4);
    QCOMPARE(w.veWeigth->RowCount(), 4);
    QCOMPARE(w.veEffect->Cells(1, 0), QStringLiteral("Эффективность"));
    QCOMPARE(w.veWeigth->Cells(1, 0), QStringLiteral("Удельный вес"));
    // All 16 value texts start as the zero text, which the click run during creation fills in.
    for (const QString& text : ValueTexts(w)) QCOMPARE(text, zero);

    QCOMPARE(w.sePn->Value(), 3);
    QVERIFY(w.sePn->hasFocus());
    QCOMPARE(w.stMinRisk->text(), QStringLiteral("0"));
    QVERIFY(w.btnDepend->Down());
    QVERIFY(w.btnGo->isEnabled());
    QVERIFY(w.btnClear->isEnabled());
    // The run button's glyph must show cell 0 of the run bitmap resource.
    QVERIFY(GlyphShowsCell(w.btnGo->CurrentGlyph(), LoadBitmapResource("bmpBtnRun"), 0));
    QVERIFY(!w.animCalc->Active());
    QCOMPARE(w.animCalc->CurrentFrame(), 0);
    QCOMPARE(Hint(w.animCalc), QStringLiteral("Остановлен"));
    QCOMPARE(w.sbStatus->Panels(0)->Text(), QString());
    QCOMPARE(w.sbStatus->Panels(1)->Text(), QStringLiteral("Остановлен"));
    QVERIFY(!w.sbStatus->Panels(2)->Text().isEmpty());
    QCOMPARE(w.Calculator(), nullptr);
  }

  // Creation stops at the failing step: the box is shown, the click that fills the cells
  // does not happen, and the window still shows.
  void MissingRunGlyphLeavesTheCellsEmpty() {
    // Only the run glyph is hidden. Creation then reports it in a single box and skips its later
    // steps, which include the click that fills the cells.
    SetHiddenResources([](const QString& name) { return name == "bmpBtnRun"; });
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(reporter.messages.size(), size_t{1});
    QCOMPARE(reporter.messages[0].caption, std::string("Kelvora"));
    QCOMPARE(QString::fromStdString(reporter.messages[0].text),
             QStringLiteral("Ресурс bmpBtnRun не найден."));
    // The cells are empty strings, not the zero text, because the filling click never ran.
    for (const QString& text : ValueTexts(*window)) QCOMPARE(text, QString());
    QCOMPARE(window->sbStatus->Panels(1)->Text(), QStringLiteral("Остановлен"));
    QVERIFY(window->btnGo->CurrentGlyph().isNull());
  }

  // A missing cursor is no error: the tables keep the ordinary arrow.
  void MissingCursorKeepsTheArrow() {
    SetHiddenResources([](const QString& name) { return name == "curTable"; });
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    QVERIFY(reporter.messages.empty());
    QCOMPARE(window->sgCovTable->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window->veEffect->cursor().shape(), Qt::ArrowCursor);
    // The cursor step failing silently does not stop creation: the target return still received
    // the zero text.
    QCOMPARE(window->edEE->text(), window->ZeroText());
  }

  // Qt's own texts are Russian once start-up has loaded Qt's translations: the context menu
  // of the target return and the standard buttons.
  void QtTextsAreRussian() {
    // The returned translator is installed on the application. This slot removes and deletes it at
    // its end so the translations do not carry into later slots.
    QTranslator* russian = LoadQtTranslations(*QCoreApplication::instance());
    QVERIFY(russian);
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    const std::unique_ptr<QMenu> menu(window->edEE->CreateContextMenu());
    // Ё and ё lie outside the Unicode range А to я, so they are listed on their own.
    const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    int entries = 0;
    for (const QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      ++entries;
      QVERIFY2(action->text().contains(cyrillic), qPrintable(action->text()));
    }
    // Requiring at least five entries keeps an empty or nearly empty menu from passing the loop
    // above with nothing checked.
    QVERIFY(entries >= 5);
    const QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QPushButton* cancel = buttons.button(QDialogButtonBox::Cancel);
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
    // Removed before it is deleted, so the application holds no pointer to a destroyed translator.
    QCoreApplication::removeTranslator(russian);
    delete russian;
  }

  // A failure that escapes start-up is shown, then reported to whoever started the program.
  void StartupFailureIsShownAndExitsWithOne_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("boxes");
    // The failure code picks what the start-up body does: 0 returns normally, 1 throws the
    // platform exception, 2 throws std::bad_alloc. A normal return gives exit code 0 and no box.
    QTest::newRow("completes") << 0 << 0 << QStringList();
    // The box shows the exception's message with a full stop added: "не найден" becomes "не
    // найден.".
    QTest::newRow("platform exception")
        << 1 << 1 << QStringList{QStringLiteral("Ресурс MAINICON не найден.")};
    // A failure that is not a platform exception still shows exactly one box, but with an empty
    // text.
    QTest::newRow("other failure") << 2 << 1 << QStringList{QString()};
  }
  void StartupFailureIsShownAndExitsWithOne() {
    QFETCH(int, failure);
    QFETCH(int, exitCode);
    QFETCH(QStringList, boxes);
    // The guard runs the body, shows any escaping failure through the reporter, and returns the
    // exit code that the data rows expect.
    const int result = RunGuardedStartup(
        [failure]() -> int {
          if (failure == 1) throw Exception("Ресурс MAINICON не найден");
          if (failure == 2) throw std::bad_alloc();
          return 0;
        },
        reporter);
    QCOMPARE(result, exitCode);
    QStringList shown;
    // Every box, whatever the failure, must carry the program's caption.
    for (const auto& box : reporter.messages) {
      QCOMPARE(box.caption, std::string("Kelvora"));
      shown << QString::fromStdString(box.text);
    }
    QCOMPARE(shown, boxes);
  }
};

KELVORA_WINDOW_TEST_MAIN(StartupTest)
#include "StartupTest.moc"
