// Problem files in the window: opening in one step at N = 5 and 100, refused files that change
// nothing, a device failing part-way, saving and opening again, the problem kept over a
// close, over an exception and not at all on a full disk, a dropped file, the buttons and the
// command line's file.

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <sys/resource.h>

#include "Startup.h"
#include "WindowFixture.h"
#include "problem/ProblemFile.h"
#include "qtplatform/Edit.h"
#include "qtplatform/Hint.h"
#include "qtplatform/Panel.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/UserSettings.h"
#include "qtplatform/ValueListEditor.h"
#include "support/FailingStream.h"
#include "support/LocaleOverride.h"
#include "support/ModalAnswer.h"

using namespace kelvora;
using namespace kelvora::testing;

namespace {

// A problem whose every number is told apart by its text: cell (c, r) reads 0.0ccrrr.
Problem NumberedProblem(int n, bool named) {
  // Starts from a problem sized for n, then overwrites every covariance cell, every return and the
  // target, so no default value can be mistaken for a correctly placed one.
  Problem problem = Problem::WithCount(n);
  for (int r = 1; r <= n; ++r) {
    // Both loops are 1-based to match CovCell(c, r); returns are indexed r - 1. Each index is
    // padded to three digits, so c = 12, r = 3 gives "0.0" + "012" + "003" = "0.0012003". For n up
    // to 999 every cell text is distinct, and a cell shown in the wrong place fails the
    // comparison.
    for (int c = 1; c <= n; ++c)
      problem.CovCell(c, r) = QStringLiteral("0.0%1%2")
                                  .arg(c, 3, 10, QLatin1Char('0'))
                                  .arg(r, 3, 10, QLatin1Char('0'))
                                  .toStdString();
    // Return texts are "0.1" followed by the row number: r = 4 gives "0.14", r = 10 gives "0.110".
    // The texts differ even where the numbers are equal, and only texts are compared.
    problem.returns[static_cast<std::size_t>(r - 1)] = "0.1" + std::to_string(r);
    // Names are pushed only for the named variant. Tests that open the table format check them
    // back through the header hints.
    if (named) problem.names.push_back("Бумага №" + std::to_string(r));
  }
  problem.targetReturn = "0.125";
  return problem;
}

// Replaces every '.' with ','. For example, "0.0012003" becomes "0,0012003", the text the window
// shows under the Russian locale set in init.
QString WithComma(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Everything the window shows of a problem, for comparing before and after.
struct TShown {
  // The N spin value, kept apart from the cells so a change of N alone is still caught.
  int count = 0;
  QStringList cells;
  // The defaulted comparison compares the count and the whole list, order included.
  bool operator==(const TShown&) const = default;
};

TShown Shown(const TfrmMain& w) {
  // Cells are collected in a fixed order: the covariance grid row by row, header row and column
  // included, then both columns of the returns and weights editors, then the target and the
  // minimum-risk text. Two snapshots are equal only if every visible text is the same.
  TShown shown{w.sePn->Value(), {}};
  for (int r = 0; r < w.sgCovTable->RowCount(); ++r)
    for (int c = 0; c < w.sgCovTable->ColCount(); ++c) shown.cells << w.sgCovTable->Cells(c, r);
  for (int r = 0; r < w.veEffect->RowCount(); ++r)
    shown.cells << w.veEffect->Cells(0, r) << w.veEffect->Cells(1, r);
  for (int r = 0; r < w.veWeigth->RowCount(); ++r)
    shown.cells << w.veWeigth->Cells(0, r) << w.veWeigth->Cells(1, r);
  shown.cells << w.edEE->text() << w.stMinRisk->text();
  return shown;
}

QString HeaderHint(TStringGrid* grid, Qt::Orientation orientation, int section) {
  // The grid's focus proxy is the item view whose model holds the headers. Section s carries the
  // name of security s + 1 in both orientations, as the checks below show: section 0 gives №1 and
  // section count - 1 gives the last.
  const auto* model = qobject_cast<QAbstractItemView*>(grid->focusProxy())->model();
  return model->headerData(section, orientation, Qt::ToolTipRole).toString();
}

bool WriteText(const QString& path, const std::string& text) {
  // The file is opened in binary mode, so the bytes are written exactly as given. The path is
  // converted with QFile::encodeName, so non-ASCII paths reach the file system in its encoding.
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
  out << text;
  // The stream state after the write is false if the open or the write failed.
  return static_cast<bool>(out);
}

bool WriteProblem(const QString& path, const Problem& problem, ProblemFormat format) {
  // The problem is serialized with '.' as the separator into memory first. The && means no file is
  // written when serialization fails.
  std::ostringstream text;
  return WriteProblemFile(problem, format, '.', text) && WriteText(path, text.str());
}

}  // namespace

class ProblemFilesTest : public QObject {
  Q_OBJECT

 private:
  // Collects reported messages instead of showing boxes. Tests check it is empty, or holds exactly
  // one message.
  TRecordingReporter reporter;
  std::unique_ptr<TfrmMain> window;
  // An optional, so init can install the override and cleanup can undo it after the window that
  // used it is destroyed.
  std::optional<TLocaleOverride> locale;
  // QTemporaryDir deletes itself and its contents when the test object goes away, so files written
  // here do not outlive the run.
  QTemporaryDir folder;

  QString PathOf(const QString& name) const { return folder.filePath(name); }

  // Every cell of `problem` as the window shows it under a comma separator.
  void VerifyShows(const Problem& problem) {
    const TfrmMain& w = *window;
    const int n = problem.count;
    // QCOMPARE returns from this helper on a mismatch and records the failure. The calling test
    // goes on but is still marked failed.
    QCOMPARE(w.sePn->Value(), n);
    // The grid and both editors have one more row than n, because row or column 0 holds the
    // numbers 1 to n.
    QCOMPARE(w.sgCovTable->RowCount(), n + 1);
    QCOMPARE(w.sgCovTable->ColCount(), n + 1);
    QCOMPARE(w.veEffect->RowCount(), n + 1);
    QCOMPARE(w.veWeigth->RowCount(), n + 1);
    for (int r = 1; r <= n; ++r) {
      const QString number = QString::number(r);
      QCOMPARE(w.sgCovTable->Cells(0, r), number);
      QCOMPARE(w.sgCovTable->Cells(r, 0), number);
      QCOMPARE(w.veEffect->Cells(0, r), number);
      QCOMPARE(w.veWeigth->Cells(0, r), number);
      // An open does not take weights from the file: every weight cell shows the window's zero
      // text afterwards.
      QCOMPARE(w.veWeigth->Cells(1, r), w.ZeroText());
      QCOMPARE(w.veEffect->Cells(1, r),
               WithComma(problem.returns[static_cast<std::size_t>(r - 1)]));
      for (int c = 1; c <= n; ++c)
        QCOMPARE(w.sgCovTable->Cells(c, r), WithComma(problem.CovCell(c, r)));
    }
    QCOMPARE(w.edEE->text(), WithComma(problem.targetReturn));
  }

 private slots:
  // Every path comes from this folder, so nothing can run if it could not be created.
  void initTestCase() { QVERIFY(folder.isValid()); }

  void init() {
    // Messages left by the previous test would otherwise break the "exactly one message" and "no
    // message" checks.
    reporter.messages.clear();
    locale.emplace();
    // The Russian locale makes the decimal comma the separator, which is what WithComma and the
    // typed "0,5"-style texts assume.
    TLocaleOverride::Set("LC_ALL", "ru_RU.UTF-8");
    // Removes any last problem left by an earlier test or run, so tests that check its existence
    // start without one.
    QFile::remove(TfrmMain::LastProblemPath());
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
  }

  void cleanup() {
    // The window goes before the locale is restored, so it never runs under a different separator
    // than the one it was built with.
    DestroyMainWindow(window);
    locale.reset();
  }

  void opensEveryCellInOneStep_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("table");
    QTest::newRow("5, table with names") << 5 << true;
    QTest::newRow("5, text") << 5 << false;
    QTest::newRow("100, table with names") << 100 << true;
    QTest::newRow("100, text") << 100 << false;
  }

  // From a grown window down to 5 as well as up from 3 to 100.
  void opensEveryCellInOneStep() {
    QFETCH(int, count);
    QFETCH(bool, table);
    // N is set to 7 before the open, differing from both counts, so the one open must shrink the
    // tables to 5 or grow them to 100.
    window->sePn->SetValue(7);
    const Problem problem = NumberedProblem(count, table);
    const QString path = PathOf(table ? "open.csv" : "open.txt");
    QVERIFY(WriteProblem(path, problem, table ? ProblemFormat::Csv : ProblemFormat::Text));

    QVERIFY(window->OpenProblemFile(path));
    QVERIFY(reporter.messages.empty());
    VerifyShows(problem);
    // Only the table format carries names; the text format leaves the header hints empty.
    if (table) {
      QCOMPARE(HeaderHint(window->sgCovTable, Qt::Horizontal, count - 1),
               QString("Бумага №%1").arg(count));
      QCOMPARE(HeaderHint(window->sgCovTable, Qt::Vertical, 0), QString("Бумага №1"));
      QCOMPARE(HeaderHint(window->veEffect, Qt::Vertical, 1), QString("Бумага №2"));
      QCOMPARE(HeaderHint(window->veWeigth, Qt::Vertical, 1), QString("Бумага №2"));
    } else {
      QVERIFY(HeaderHint(window->sgCovTable, Qt::Horizontal, 0).isEmpty());
    }
  }

  // kelvora-estimate without --target writes "-" as the target: the window keeps its own.
  void problemWithoutTargetKeepsTheTypedTarget() {
    // A typed target that a target-less file must leave alone.
    window->edEE->setText(QStringLiteral("0,15"));
    const QString path = PathOf("untargeted.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file has a count of 2, "-" as the target line, two returns and a 2×2 covariance matrix.
    file.write("2\n-\n0.1 0.2\n0.04 0\n0 0.09\n");
    file.close();

    QVERIFY(window->OpenProblemFile(path));
    QVERIFY(reporter.messages.empty());
    QCOMPARE(window->edEE->text(), QStringLiteral("0,15"));
    QCOMPARE(window->sePn->Value(), 2);
  }

  void refusedFileChangesNothing_data() {
    // The same file name is used in every row; this content is written to it.
    QTest::addColumn<QString>("content");  // empty: no such file
    QTest::addColumn<QString>("message");
    std::ostringstream large;
    // A genuine 101-security problem written in the text format, one more than the window accepts.
    WriteProblemFile(NumberedProblem(101, false), ProblemFormat::Text, '.', large);
    const QString refusal =
        "Окно вмещает от 2 до 100 ценных бумаг; задачу до 2000 ценных бумаг "
        "решает команда kelvora-solve";
    QTest::newRow("101 securities") << QString::fromStdString(large.str()) << refusal;
    QTest::newRow("malformed table")
        << QString("Бумага;А;Б\nДоходность;0,1;x\nА;1;0\nБ;0;1\nЦелевая доходность;0,1\n")
        << QString("«refused.txt»: ");
    QTest::newRow("no such file") << QString() << QString("Не удалось открыть файл «refused.txt»");
  }

  void refusedFileChangesNothing() {
    QFETCH(QString, content);
    QFETCH(QString, message);
    const QString path = PathOf("refused.txt");
    // Removed first, so the "no such file" row finds nothing even after an earlier row has written
    // the file.
    QFile::remove(path);
    if (!content.isEmpty()) QVERIFY(WriteText(path, content.toStdString()));
    // Edited cells, one of them in the weights that a successful open resets to zero, make any
    // partial overwrite visible in the snapshot.
    window->sgCovTable->SetCells(2, 1, QStringLiteral("0,5"));
    window->veWeigth->SetCells(1, 1, QStringLiteral("0,25"));
    const TShown before = Shown(*window);

    QVERIFY(!window->OpenProblemFile(path));
    QCOMPARE(reporter.messages.size(), std::size_t{1});
    QVERIFY2(QString::fromStdString(reporter.messages[0].text).contains(message),
             reporter.messages[0].text.c_str());
    // The window after the refusal must match the snapshot taken before it, cell for cell.
    QVERIFY(Shown(*window) == before);
  }

  // A device failing part-way through either format: the box says the system's reason and
  // the line reached, and the window keeps everything it showed.
  void readFailureKeepsWhatWasShown_data() {
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("cut");
    QTest::addColumn<QString>("message");
    QTest::newRow("text, nothing read")
        << false << 0 << QString("Не удаётся прочитать файл «p.txt»: ошибка ввода-вывода");
    QTest::newRow("text, line 4") << false << 25
                                  << QString(
                                         "Не удаётся прочитать файл «p.txt»: ошибка "
                                         "ввода-вывода на строке 4");
    QTest::newRow("table, line 2") << true << 80
                                   << QString(
                                          "Не удаётся прочитать файл «p.txt»: ошибка "
                                          "ввода-вывода на строке 2");
  }

  void readFailureKeepsWhatWasShown() {
    QFETCH(bool, table);
    QFETCH(int, cut);
    QFETCH(QString, message);
    std::ostringstream text;
    WriteProblemFile(NumberedProblem(3, true), table ? ProblemFormat::Csv : ProblemFormat::Text,
                     '.', text);
    window->sgCovTable->SetCells(2, 1, QStringLiteral("0,5"));
    const TShown before = Shown(*window);
    // The stream is named "p.txt" in the open call, and that name appears in the message.
    TFailingStream in(text.str(), static_cast<std::size_t>(cut));
    QVERIFY(!window->OpenProblemStream(in, "p.txt"));
    QCOMPARE(reporter.messages.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(reporter.messages[0].text), message);
    QVERIFY(Shown(*window) == before);
  }

  // An exception that escapes an event's handling: the problem is saved as the last one
  // first, then the box shows the exception, and the window keeps what it showed.
  void escapedExceptionKeepsAndSavesTheProblem() {
    window->sePn->SetValue(4);
    window->sgCovTable->SetCells(4, 3, QStringLiteral("0,125"));
    window->edEE->setText(QStringLiteral("0,2"));
    // Snapshot of the typed state; it must survive both the box and a clear followed by reopening
    // the last problem.
    const TShown typed = Shown(*window);
    // Notes whether the problem was already kept when the box came up.
    struct TBoxReporter final : IMessageReporter {
      void ShowError(const std::string& /*caption*/, const std::string& text) override {
        // Checks at the moment the box would appear whether the last-problem file already exists.
        // This proves the save happened before the error was shown.
        savedBeforeTheBox = QFile::exists(TfrmMain::LastProblemPath());
        messages.push_back(text);
      }
      bool AskWarning(const std::string&, const std::string&, const std::string&,
                      const std::string&) override {
        // Any warning question is answered yes, so no modal question blocks the event loop.
        return true;
      }
      std::vector<std::string> messages;
      bool savedBeforeTheBox = false;
    } box;
    // Routes the default reporter to the local object. It is reset further down, before the object
    // goes out of scope.
    SetDefaultReporter(&box);
    // The exception is thrown from a timer callback on the window, so it escapes inside event
    // handling rather than from the test body.
    QTimer::singleShot(0, window.get(), [] { throw std::runtime_error("сбой устройства"); });
    // QTRY_VERIFY keeps the event loop running until the timer fires and the box is recorded, or
    // until the timeout.
    QTRY_VERIFY(!box.messages.empty());
    SetDefaultReporter(nullptr);
    QVERIFY(box.savedBeforeTheBox);
    QCOMPARE(box.messages.size(), std::size_t{1});
    // The handler reports the exception text with a trailing period: "сбой устройства" becomes
    // "сбой устройства.".
    QCOMPARE(box.messages[0], std::string("сбой устройства."));
    QVERIFY(Shown(*window) == typed);
    window->btnClear->click();
    // The clear empties the tables, so equality afterwards can only come from the saved last
    // problem.
    QVERIFY(window->OpenLastProblem());
    QVERIFY(Shown(*window) == typed);
  }

  // A last problem that cannot be written (a full disk, here a file size limit of one byte):
  // said at the close, and the older one is not offered in its place.
  void lastProblemThatCannotBeKeptIsSaidAndNotOffered() {
    // This first close leaves an older last problem on disk, which the failed save must remove
    // rather than leave to be offered.
    window->close();  // keeps the start-up problem
    QVERIFY(QFile::exists(TfrmMain::LastProblemPath()));
    DestroyMainWindow(window);
    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    window->edEE->setText(QStringLiteral("0,3"));
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    // With the file size limit exceeded, SIGXFSZ would end the process by default. Ignoring it
    // makes the write fail with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit drops to one byte. The hard limit stays, so the saved limit can be
    // restored afterwards.
    tiny.rlim_cur = 1;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &tiny) == 0);
    window->close();
    // Limit and handler are restored straight after the close, before anything else in the run
    // writes files.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QCOMPARE(reporter.messages.size(), std::size_t{1});
    const QString text = QString::fromStdString(reporter.messages[0].text);
    // Only the fixed start and end of the message are checked; the system's reason sits between
    // them.
    QVERIFY2(text.startsWith("Задача не сохранена как последняя: "), qPrintable(text));
    QVERIFY2(text.endsWith("«Последняя задача» её не предложит."), qPrintable(text));
    QVERIFY(!QFile::exists(TfrmMain::LastProblemPath()));
  }

  // What the window shows is saved as typed (blanks the masks leave repaired) and comes back
  // the same, names included, in both formats.
  // Ctrl+S with a name typed without its suffix: the dialog adds the suffix of the chosen
  // type and asks before replacing a file of that final name; «No» keeps the file and the
  // dialog, «Yes» replaces it.
  void saveAsksBeforeReplacingTheFinalName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("final");
    QTest::addColumn<bool>("exists");
    // These texts must match the dialog's filter entries exactly, since the type is chosen by
    // comparing them.
    const QString all = QStringLiteral("Задачи (*.csv *.txt)");
    const QString text = QStringLiteral("Текст kelvora-solve (*.txt)");
    QTest::newRow("table added to an existing name") << "precious" << all << "precious.csv" << true;
    QTest::newRow("text added to an existing name") << "precious" << text << "precious.txt" << true;
    QTest::newRow("full name of an existing file")
        << "precious.csv" << all << "precious.csv" << true;
    QTest::newRow("new name") << "fresh" << all << "fresh.csv" << false;
  }

  void saveAsksBeforeReplacingTheFinalName() {
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, final);
    QFETCH(bool, exists);
    // Contents that show whether the existing file was replaced.
    const QByteArray old = "precious\n";
    // The dialog opens in an empty folder, whatever folder an earlier run left: a same-named
    // file there would be matched against the typed name and chosen with it.
    const QTemporaryDir elsewhere;
    // The folder is remembered before the test; the check at the end shows that saving makes the
    // test folder the remembered one.
    RememberFolder(elsewhere.filePath(QStringLiteral("any")));
    QFile::remove(PathOf(final));
    // The file is created only for rows where the final name must already exist.
    if (exists) QVERIFY(WriteText(PathOf(final), old.toStdString()));
    window->sePn->SetValue(2);
    QStringList questions;
    bool keptOnNo = false;
    QString suffixShown;
    const ModalAnswer<QFileDialog> files([&](QFileDialog* dialog) {
      // The default suffix is captured once, before the type is changed, so it is the suffix the
      // dialog opens with.
      if (suffixShown.isEmpty()) suffixShown = dialog->defaultSuffix();
      // The type is chosen as a user would, with the keys of its list.
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(types != nullptr);
      QTest::keyClick(types, Qt::Key_Home);
      // The loop is bounded by the entry count, so a missing filter ends the loop and fails the
      // comparison below instead of looping forever.
      for (int k = 0; k < types->count() && types->currentText() != filter; ++k)
        QTest::keyClick(types, Qt::Key_Down);
      QCOMPARE(types->currentText(), filter);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name != nullptr);
      // A full path is typed, so the file goes into the test folder whatever folder the dialog
      // shows.
      name->setText(PathOf(typed));
      static_cast<QDialog*>(dialog)->accept();
    });
    const ModalAnswer<QMessageBox> question([&](QMessageBox* box) {
      questions << box->text();
      QFile file(PathOf(final));
      // Read at each question. The value that counts is the one from the second question, before
      // Yes is clicked, so it shows the file survived the first No.
      keptOnNo = file.open(QIODevice::ReadOnly) && file.readAll() == old;
      // The first box gets No and any later one Yes. Two questions mean the name was accepted
      // again after No.
      box->button(questions.size() == 1 ? QMessageBox::No : QMessageBox::Yes)->click();
    });
    // The key goes to the grid's focus proxy, as typing in the grid would, so the window's
    // shortcut has to pick it up.
    QTest::keyClick(window->sgCovTable->focusProxy(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(suffixShown, QString("csv"));
    QCOMPARE(questions.size(), exists ? 2 : 0);
    for (const QString& asked : questions) QVERIFY2(asked.contains(final), qPrintable(asked));
    if (exists) QVERIFY(keptOnNo);
    QVERIFY(reporter.messages.empty());
    QVERIFY(window->OpenProblemFile(PathOf(final)));
    // N = 2 after opening the saved file confirms that the file written under the final name is
    // the new problem.
    QCOMPARE(window->sePn->Value(), 2);
    QCOMPARE(QDir(LastFolder()).absolutePath(), QDir(folder.path()).absolutePath());
  }

  void savedProblemOpensAgainTheSame_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("table") << QString("saved.csv");
    QTest::newRow("text") << QString("saved.txt");
  }

  void savedProblemOpensAgainTheSame() {
    QFETCH(QString, name);
    // The risk-free rate, weight limits, prices and lots, which the tables do not show, are
    // kept with the problem.
    Problem problem = NumberedProblem(4, true);
    // The risk-free rate, limits, prices and lots are checked against the saved file itself,
    // because the window's tables do not show them.
    problem.riskFree = "0,05";
    problem.limits.lower = {"0", "", "0,1", ""};
    problem.limits.upper = {"0,5", "0,5", "", "1"};
    problem.limits.groups = {{"Акции", "", "0,6", {1, 2}}};
    problem.order.prices = {"271,9", "6850", "100", "5"};
    problem.order.lots = {"10", "1", "1", "1"};
    QVERIFY(WriteProblem(PathOf("named.csv"), problem, ProblemFormat::Csv));
    QVERIFY2(window->OpenProblemFile(PathOf("named.csv")),
             reporter.messages.empty() ? "" : reporter.messages.back().text.c_str());
    // The leading blank is what a mask can leave. It is expected back as "0,7", as the replacement
    // below shows.
    window->sgCovTable->SetCells(3, 2, QStringLiteral(" 0,7"));
    window->veEffect->SetCells(1, 4, QStringLiteral("0,25"));
    const TShown expected = [&] {
      TShown shown = Shown(*window);
      shown.cells.replaceInStrings(QStringLiteral(" 0,7"), QStringLiteral("0,7"));
      return shown;
    }();
    QVERIFY(window->SaveProblemFile(PathOf(name)));
    std::ifstream saved(PathOf(name).toStdString(), std::ios::binary);
    // Read with ',' as the separator, since the window saved under the Russian locale.
    const Problem reread = ReadProblemFile(saved, ',').problem;
    QCOMPARE(reread.riskFree, std::string("0,05"));
    QVERIFY(reread.limits == problem.limits);
    QVERIFY(reread.order == problem.order);

    // N and the cells are changed first, so the open must restore N = 4 and every cell.
    window->sePn->SetValue(2);
    window->btnClear->click();
    QVERIFY(window->OpenProblemFile(PathOf(name)));
    QVERIFY(reporter.messages.empty());
    QVERIFY(Shown(*window) == expected);
    // Only the table format keeps names; section 3 is the fourth security.
    if (name.endsWith(".csv"))
      QCOMPARE(HeaderHint(window->veEffect, Qt::Vertical, 3), QString("Бумага №4"));
  }

  // Start-up still shows zeros; the last problem is offered and comes back whole.
  void lastProblemSurvivesCloseAndReopen() {
    window->sePn->SetValue(4);
    window->sgCovTable->SetCells(4, 3, QStringLiteral("0,125"));
    window->veEffect->SetCells(1, 4, QStringLiteral("0,3"));
    window->edEE->setText(QStringLiteral("0,2"));
    const TShown closed = Shown(*window);
    window->close();
    DestroyMainWindow(window);
    // The last problem lives under the application data location, not beside the opened files.
    QVERIFY(TfrmMain::LastProblemPath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    QVERIFY(QFile::exists(TfrmMain::LastProblemPath()));

    window = ShowMainWindow({&reporter, {}});
    QVERIFY(window);
    // A fresh window starts at N = 3 with zero cells. The last problem is loaded only when asked
    // for.
    QCOMPARE(window->sePn->Value(), 3);
    QCOMPARE(window->sgCovTable->Cells(1, 1), window->ZeroText());
    QVERIFY(window->OpenLastProblem());
    QVERIFY(Shown(*window) == closed);
  }

  void droppedFileOpens() {
    const Problem problem = NumberedProblem(6, true);
    QVERIFY(WriteProblem(PathOf("dropped.csv"), problem, ProblemFormat::Csv));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(PathOf("dropped.csv"))});
    const QPoint at = window->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The window must accept the drag-enter event, or a real drop would never reach it.
    QApplication::sendEvent(window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    QVERIFY(drop.isAccepted());
    // Lets events run until N becomes 6, or until the timeout.
    QTRY_COMPARE(window->sePn->Value(), 6);
    VerifyShows(problem);
  }

  void buttonsSitInTheFreePartOfTheParameterPanel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("accessibleName");
    QTest::addColumn<QString>("hint");
    // The open button is at x 392 and save at 424. Each is 30 wide, leaving a 2-pixel gap between
    // them.
    QTest::newRow("open") << "btnOpen" << QRect(392, 20, 30, 30) << "Открыть задачу…"
                          << "Открыть задачу… (Ctrl+O; последнюю — Ctrl+Shift+O)";
    QTest::newRow("save") << "btnSave" << QRect(424, 20, 30, 30) << "Сохранить задачу…"
                          << "Сохранить задачу… (Ctrl+S)";
  }

  void buttonsSitInTheFreePartOfTheParameterPanel() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, accessibleName);
    QFETCH(QString, hint);
    auto* button = Control<TSpeedButton>(window.get(), name.toLatin1().constData());
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), static_cast<QWidget*>(window->pnParams));
    QCOMPARE(button->geometry(), geometry);
    QVERIFY(button->Flat());
    QVERIFY(!button->CurrentGlyph().isNull());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
    // The accessible description, the hint and the tooltip all carry the same text with the
    // shortcuts.
    QCOMPARE(accessible->text(QAccessible::Description), hint);
    QCOMPARE(Hint(button), hint);
    QCOMPARE(button->toolTip(), hint);
  }

  void commandLineNamesTheFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QStringList{"kelvora"} << QString();
    QTest::newRow("file") << QStringList{"kelvora", "a.csv"} << QString("a.csv");
    // "--screenshot" takes the next argument, so here "x.png" is not the file and "b.txt" is.
    QTest::newRow("after screenshot")
        << QStringList{"kelvora", "--screenshot", "x.png", "b.txt"} << QString("b.txt");
    QTest::newRow("screenshot only")
        << QStringList{"kelvora", "--screenshot", "x.png"} << QString();
  }

  void commandLineNamesTheFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    // An empty expected string stands for no file; value_or maps an empty optional onto it.
    QCOMPARE(ProblemFileArgument(arguments).value_or(QString()), file);
  }
};

KELVORA_WINDOW_TEST_MAIN(ProblemFilesTest)

#include "ProblemFilesTest.moc"
