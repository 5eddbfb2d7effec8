// The standard error box: its text rule, and an exception escaping a handler while the loop
// goes on.

#include <QTest>

#include "WindowFixture.h"
#include "platform/Exceptions.h"
#include "qtplatform/ErrorBox.h"
#include "qtplatform/SpeedButton.h"

using namespace kelvora;
using namespace kelvora::testing;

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

  // The box comes from the event loop itself; the next event is handled as usual.
  void ExceptionFromAHandlerIsShownAndTheLoopGoesOn() {
    QWidget parent;
    auto* button = new TSpeedButton(&parent);
    button->resize(40, 40);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) {
      if (++clicks == 1) throw Exception("Сбой в обработчике");
      throw std::runtime_error("");
    };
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
