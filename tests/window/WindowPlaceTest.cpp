// The main window between sessions and its title: the size, the place and the splitters'
// sizes come back after a close; the title names the file the tables came from.
#include <QApplication>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "WindowFixture.h"
#include "WindowPlace.h"
#include "qtplatform/UserSettings.h"
#include "support/RecordingReporter.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

QList<QSplitter*> Splitters(QWidget& window) {
  QList<QSplitter*> named;
  for (QSplitter* splitter : window.findChildren<QSplitter*>())
    if (!splitter->objectName().isEmpty() && splitter->window() == &window) named << splitter;
  return named;
}

}  // namespace

class WindowPlaceTest : public QObject {
  Q_OBJECT

 private:
  TRecordingReporter reporter;

 private slots:
  void init() { UserSettings().clear(); }

  void SizePlaceAndSplittersComeBack() {
    const QRect place(40, 30, 720, 520);
    QMap<QString, QList<int>> sizes;
    {
      std::unique_ptr<TfrmMain> first = ShowMainWindow({&reporter, {}});
      QVERIFY(first);
      first->setGeometry(place);
      QTRY_COMPARE(first->geometry(), place);
      // Each splitter's first pane 30 pixels wider than designed.
      for (QSplitter* splitter : Splitters(*first)) {
        QList<int> moved = splitter->sizes();
        moved.first() += 30;
        moved.last() -= 30;
        splitter->setSizes(moved);
        sizes[splitter->objectName()] = splitter->sizes();
      }
      first->close();
      DestroyMainWindow(first);
    }
    auto second = std::make_unique<TfrmMain>(TMainServices{&reporter, {}});
    RestoreWindowPlace(*second);
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QCOMPARE(second->geometry(), place);
    for (QSplitter* splitter : Splitters(*second))
      QCOMPARE(splitter->sizes(), sizes.value(splitter->objectName()));
    QCOMPARE(Splitters(*second).size(), sizes.size());
    DestroyMainWindow(second);
  }

  // Before any close there is nothing to restore: the designed size stays.
  void AFirstStartKeepsTheDesignedSize() {
    auto window = std::make_unique<TfrmMain>(TMainServices{&reporter, {}});
    const QSize designed = window->size();
    RestoreWindowPlace(*window);
    QCOMPARE(window->size(), designed);
  }

  void TitleNamesTheFileTheTablesCameFrom() {
    std::unique_ptr<TfrmMain> window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    TfrmMain& w = *window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Kelvora"));
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("precious.csv"));
    QVERIFY(w.SaveProblemFile(saved));
    QCOMPARE(w.windowTitle(), QStringLiteral("precious.csv — Kelvora"));
    QVERIFY(w.SaveProblemFile(folder.filePath(QStringLiteral("other.txt"))));
    QCOMPARE(w.windowTitle(), QStringLiteral("other.txt — Kelvora"));
    QVERIFY(w.OpenProblemFile(saved));
    QCOMPARE(w.windowTitle(), QStringLiteral("precious.csv — Kelvora"));
    // A file that fails to open leaves the title to the problem still shown.
    QVERIFY(!w.OpenProblemFile(folder.filePath(QStringLiteral("missing.csv"))));
    QCOMPARE(w.windowTitle(), QStringLiteral("precious.csv — Kelvora"));
    // The problem kept at the last close is no file of the user's.
    QVERIFY(w.SaveLastProblem().isEmpty());
    QVERIFY(w.OpenLastProblem());
    QCOMPARE(w.windowTitle(), QStringLiteral("Kelvora"));
    DestroyMainWindow(window);
  }
};

KELVORA_WINDOW_TEST_MAIN(WindowPlaceTest)
#include "WindowPlaceTest.moc"
