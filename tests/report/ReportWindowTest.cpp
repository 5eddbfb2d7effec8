// «Отчёт…» in the window: Ctrl+P in either layout asks what to make, and the report saved
// holds the weights a run shows; a cell that does not read is named, and nothing is written.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/ModalAnswer.h"
#include "window/ExampleInWindow.h"
#include "window/WindowFixture.h"

using namespace kelvora;
using namespace kelvora::testing;

Q_DECLARE_METATYPE(Qt::Key)

namespace {

void PressCtrl(Qt::Key key) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  QVERIFY(target);
  // A Cyrillic letter has no ASCII text for QTest to make up: it is given with its own.
  if (key > 0xff)
    QTest::sendKeyEvent(QTest::Click, target, key, QString(QChar(key).toLower()),
                        Qt::ControlModifier);
  else
    QTest::keyClick(target, key, Qt::ControlModifier);
}

// Answers the box with `button` and the file dialog with `path`.
struct ReportAnswers {
  ReportAnswers(const QString& button, const QString& path)
      : box([button](QMessageBox* b) {
          for (QAbstractButton* candidate : b->buttons())
            if (candidate->text() == button) candidate->click();
        }),
        files([path](QFileDialog* dialog) {
          auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          if (name == nullptr) return;
          name->setText(path);
          static_cast<QDialog*>(dialog)->accept();
        }) {}
  ModalAnswer<QMessageBox> box;
  ModalAnswer<QFileDialog> files;
};

}  // namespace

class ReportWindowTest : public QObject {
  Q_OBJECT

 private:
  TRecordingReporter reporter;
  std::unique_ptr<TfrmMain> window;

 private slots:
  void init() {
    reporter.messages.clear();
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
  }
  void cleanup() { DestroyMainWindow(window); }

  void ReportKeyInEitherLayout_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::newRow("Latin P, HTML")
        << Qt::Key_P << QStringLiteral("HTML…") << QStringLiteral("отчёт");
    QTest::newRow("Russian З, PDF")
        << static_cast<Qt::Key>(0x0417) << QStringLiteral("PDF…") << QStringLiteral("отчёт.pdf");
  }
  void ReportKeyInEitherLayout() {
    QFETCH(Qt::Key, key);
    QFETCH(QString, button);
    QFETCH(QString, file);
    QTemporaryDir dir;
    EnterExample(*window, Sep(example::kTarget));
    window->edEE->setFocus();
    const ReportAnswers answers(button, dir.filePath(file));
    PressCtrl(key);
    QVERIFY(reporter.messages.empty());
    // A name typed without a suffix gets the chosen one.
    const QString written =
        dir.filePath(file.contains(QLatin1Char('.')) ? file : file + QStringLiteral(".html"));
    QVERIFY2(QFile::exists(written), qPrintable(written));
    if (!written.endsWith(QStringLiteral(".html"))) return;
    QFile page(written);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(page.readAll());
    for (const char* weight : example::kWeights) QVERIFY(text.contains(Sep(weight)));
  }

  void UnreadableCellIsNamed() {
    QTemporaryDir dir;
    EnterExample(*window, Sep(example::kTarget));
    window->sgCovTable->SetCells(2, 3, QStringLiteral("x"));
    const ReportAnswers answers(QStringLiteral("HTML…"), dir.filePath(QStringLiteral("r.html")));
    window->ShowReport();
    QCOMPARE(reporter.messages.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(reporter.messages[0].text)
                 .contains(QStringLiteral("столбце 2, строке 3")),
             reporter.messages[0].text.c_str());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("r.html"))));
  }
};

KELVORA_WINDOW_TEST_MAIN(ReportWindowTest)
#include "ReportWindowTest.moc"
