// The standard error box: its text rule, and an exception escaping a handler while the loop
// goes on.

#include <qpa/qplatformwindow.h>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "platform/Exceptions.h"
#include "qtplatform/ErrorBox.h"
#include "qtplatform/QtMessageReporter.h"
#include "qtplatform/SpeedButton.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// What a title bar shows: Qt's platform windows pass every caption through this rule, which
// appends the application's display name unless the caption already ends with it.
struct TTitleBar : QPlatformWindow {
  static QString Shown(const QWidget& window) {
    return formatWindowTitle(window.windowTitle(), QStringLiteral(" — "));
  }
};

// Reads the title bar of the next message box shown, then closes it.
void CloseNextBox(QStringList& titles) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &titles] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      titles << TTitleBar::Shown(*box);
      box->done(0);
      poll->deleteLater();
      poll->stop();
      return;
    }
  });
  poll->start(10);
}

}  // namespace

class ErrorBoxTest : public QObject {
  Q_OBJECT

 private:
  TRecordingReporter reporter;

 private slots:
  void init() {
    reporter.messages.clear();
    SetDefaultReporter(&reporter);
  }
  void cleanup() { SetDefaultReporter(nullptr); }

  // A "." is appended when the last character's code is greater than that of ".".
  void FullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("cyrillic") << "Ошибка"
                              << "Ошибка.";
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("digit") << "row 5"
                           << "row 5.";
    QTest::newRow("slash (after '.')") << "a/"
                                       << "a/.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("minus (before '.')") << "a-"
                                        << "a-";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("parenthesis") << "(x)"
                                 << "(x)";
    QTest::newRow("space") << "a "
                           << "a ";
  }

  void FullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
  }

  // The title bar shows the box's caption and nothing after it, as it shows the window's.
  void BoxesShowExactlyTheirCaptions() {
    TQtMessageReporter boxes;
    QStringList titles;
    CloseNextBox(titles);
    boxes.ShowError("Ошибка", "Доходность портфеля не задана");
    CloseNextBox(titles);
    ShowErrorBox(QStringLiteral("Сбой"), boxes);
    CloseNextBox(titles);
    boxes.ShowError("kelvora", "");
    QCOMPARE(titles, (QStringList{"Ошибка", "Kelvora", "kelvora"}));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kelvora"));
    QCOMPARE(TTitleBar::Shown(window), QStringLiteral("Kelvora"));
  }

  // The box comes from the event loop itself; the next event is handled as usual.
  void ExceptionFromAHandlerIsShownAndTheLoopGoesOn() {
    QWidget parent;
    auto* button = new TSpeedButton(&parent);
    button->resize(40, 40);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&clicks] {
      if (++clicks == 1) throw Exception("Сбой в обработчике");
      throw std::runtime_error("");
    });
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(reporter.messages.size(), size_t{2});
    QCOMPARE(reporter.messages[0].caption, std::string("Kelvora"));
    QCOMPARE(QString::fromStdString(reporter.messages[0].text),
             QStringLiteral("Сбой в обработчике."));
    QCOMPARE(reporter.messages[1].text, std::string());
  }
};

KELVORA_WINDOW_TEST_MAIN(ErrorBoxTest)
#include "ErrorBoxTest.moc"
