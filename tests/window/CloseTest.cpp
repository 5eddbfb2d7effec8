// Closing: Esc from any control ends the event loop with exit code 0; destroying the window
// stops serving the workers' calls.

#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StringGrid.h"

using namespace kelvora;
using namespace kelvora::testing;

// Each test starts from a window shown by init and ends with cleanup handing it to
// DestroyMainWindow, so one test's close or destruction does not carry into the next.
class CloseTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TfrmMain> window;

  // Names other than sePn and edEE fall through to the grid: it takes the focus, moves to cell (1,
  // 1) and opens its editor, and the in-place editor is returned, so Esc is pressed inside the
  // cell editor.
  QWidget* KeyTarget(const QString& control) const {
    if (control == "sePn") return window->sePn;
    if (control == "edEE") return window->edEE;
    window->sgCovTable->setFocus();
    window->sgCovTable->SetCurrentCell(1, 1);
    window->sgCovTable->SetEditorMode(true);
    return window->sgCovTable->InplaceEditor();
  }

 private slots:
  void init() {
    window = ShowMainWindow();
    QVERIFY(window);
  }
  void cleanup() { DestroyMainWindow(window); }

  void EscClosesTheApplication_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("sePn") << "sePn";
    QTest::newRow("edEE") << "edEE";
    QTest::newRow("grid cell editor") << "grid cell editor";
  }

  void EscClosesTheApplication() {
    QFETCH(QString, control);
    QWidget* target = KeyTarget(control);
    QVERIFY(target);
    target->setFocus();
    // Sent from a zero timer so the key arrives once exec has started the loop that Esc must end;
    // exec returning 0 means Esc ended it, 99 means the guard did.
    QTimer::singleShot(0, target, [target] { QTest::keyClick(target, Qt::Key_Escape); });
    // Only a failure reaches this guard: the loop would otherwise run on.
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!window->isVisible());
  }

  void OtherKeysDoNotClose() {
    QTest::keyClick(window->edEE, Qt::Key_A);
    QTest::keyClick(window->sePn, Qt::Key_F4);
    QVERIFY(window->isVisible());
  }

  void DestroyingTheWindowStopsServing() {
    QVERIFY(Synchronizer::Serving());
    window.reset();
    QVERIFY(!Synchronizer::Serving());
  }
};

KELVORA_WINDOW_TEST_MAIN(CloseTest)
#include "CloseTest.moc"
