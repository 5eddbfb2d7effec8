// `kelvora --report OUT FILE`: the PDF's text and the HTML hold every number kelvora-solve
// gives for the same file, the pages render, and each way it can fail is named with its exit
// code.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The three paths are compile definitions: the window program, the solver and the folder of
// example problems.
const QString kProgram = QStringLiteral(KELVORA_PROGRAM);
const QString kSolve = QStringLiteral(KELVORA_SOLVE);
const QString kExamples = QStringLiteral(KELVORA_EXAMPLES);

// exit stays -1 when the process times out or does not exit normally, so no comparison with 0, 1
// or 2 passes by accident.
struct Run {
  int exit = -1;
  QString out;
  QString err;
};

// The tests' environment, with the point for a separator.
Run Start(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With LC_ALL at C.UTF-8, both programs write their messages in UTF-8, which is how the output
  // is decoded below.
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  // Two minutes at most; a run that does not finish gives a default Run, with empty output and
  // exit -1.
  if (!process.waitForFinished(120000)) return {};
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// The numbers kelvora-solve shows: each weight that is a number, and the risk.
QStringList SolvedNumbers(const QString& output) {
  QStringList numbers;
  for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // The shown value is the second tab-separated field. The pattern takes a minus, a digit, then
    // digits, points, e, E and signs, so "0.25" or "-1e-05" pass while labels and empty fields do
    // not.
    const QString shown = line.section(QLatin1Char('\t'), 1, 1);
    if (shown.contains(QRegularExpression(QStringLiteral("^-?[0-9][0-9.eE+-]*$"))))
      numbers << shown;
  }
  return numbers;
}

}  // namespace

class ReportCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Both poppler tools are needed below, so without either the whole class is skipped instead of
    // failing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
      QSKIP("pdftotext and pdftoppm (poppler-utils) are not installed");
  }

  // The report command gets only the file while the solver options vary, so the constrained row
  // checks that the report also holds the numbers of the answer with limits.
  void ReportHoldsTheCommandsNumbers_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("solveOptions");
    QTest::newRow("three securities") << QStringLiteral("three-securities.txt") << QStringList();
    QTest::newRow("twenty, a table") << QStringLiteral("twenty-securities.csv") << QStringList();
    QTest::newRow("limits") << QStringLiteral("weight-limits.txt") << QStringList();
    QTest::newRow("limits, constrained")
        << QStringLiteral("weight-limits.txt") << QStringList{QStringLiteral("--constrained")};
  }
  void ReportHoldsTheCommandsNumbers() {
    QFETCH(QString, file);
    QFETCH(QStringList, solveOptions);
    const QString problem = kExamples + QLatin1Char('/') + file;
    const Run solved = Start(kSolve, solveOptions + QStringList{problem});
    QCOMPARE(solved.exit, 0);
    const QStringList numbers = SolvedNumbers(solved.out);
    // At least three numbers are required, so a solver output with no numbers cannot pass the
    // loops below with nothing to compare.
    QVERIFY2(numbers.size() >= 3, qPrintable(solved.out));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QString html = dir.filePath(QStringLiteral("report.html"));
    for (const QString& out : {pdf, html}) {
      const Run report = Start(kProgram, {QStringLiteral("--report"), out, problem});
      QCOMPARE(report.exit, 0);
      // Qt may note its own set-up there; Kelvora says nothing.
      QVERIFY2(!report.err.contains(QStringLiteral("kelvora")), qPrintable(report.err));
    }
    const Run text =
        Start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QCOMPARE(text.exit, 0);
    QFile page(html);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString htmlText = QString::fromUtf8(page.readAll());
    // A plain substring check: each number must appear with the same digits and the point the
    // solver printed.
    for (const QString& number : numbers) {
      QVERIFY2(text.out.contains(number), qPrintable(number + QStringLiteral(" not in the PDF")));
      QVERIFY2(htmlText.contains(number), qPrintable(number + QStringLiteral(" not in the HTML")));
    }
    // Every page renders.
    const Run pages = Start(QStringLiteral("pdftoppm"),
                            {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                             pdf, dir.filePath(QStringLiteral("page"))});
    QCOMPARE(pages.exit, 0);
    // At 30 dpi rendering stays quick; pdftoppm writes one page*.png per page, so two files mean
    // at least two pages were drawn.
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("page*.png")}).size() >= 2);
  }

  // Usage mistakes end with exit code 2; a problem that does not read, or a report that cannot be
  // written, ends with 1. @DIR@ stands for the temporary folder, which is known only when the test
  // runs.
  void FailuresAreNamed_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("message");
    const QString example = kExamples + QStringLiteral("/three-securities.txt");
    QTest::newRow("no OUT") << QStringList{QStringLiteral("--report")} << 2
                            << QStringLiteral("--report: не указан OUT");
    QTest::newRow("no FILE") << QStringList{QStringLiteral("--report"), QStringLiteral("a.pdf")}
                             << 2 << QStringLiteral("не указан файл задачи");
    QTest::newRow("neither PDF nor HTML")
        << QStringList{QStringLiteral("--report"), QStringLiteral("a.txt"), example} << 2
        << QStringLiteral("должно оканчиваться на .pdf или .html");
    QTest::newRow("no problem file")
        << QStringList{QStringLiteral("--report"), QStringLiteral("@DIR@/a.pdf"),
                       QStringLiteral("@DIR@/нет.txt")}
        << 1 << QStringLiteral("не удалось открыть файл «нет.txt»");
    QTest::newRow("not a problem")
        << QStringList{QStringLiteral("--report"), QStringLiteral("@DIR@/a.pdf"),
                       QStringLiteral("@DIR@/bad.txt")}
        << 1 << QStringLiteral("файл «bad.txt»: ");
    QTest::newRow("a number that does not read")
        << QStringList{QStringLiteral("--report"), QStringLiteral("@DIR@/a.pdf"),
                       QStringLiteral("@DIR@/cell.txt")}
        << 1 << QStringLiteral("в столбце 2, строке 2");
    QTest::newRow("OUT cannot be written")
        << QStringList{QStringLiteral("--report"), QStringLiteral("@DIR@/нет/a.pdf"), example} << 1
        << QStringLiteral("не удалось записать отчёт");
  }
  void FailuresAreNamed() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.txt")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A count of 3 followed by words instead of numbers, so the file cannot be read as a problem.
    bad.write("3\n0.1\nx y\n");
    bad.close();
    QFile cell(dir.filePath(QStringLiteral("cell.txt")));
    QVERIFY(cell.open(QIODevice::WriteOnly));
    // Two securities, then lines of numbers whose last holds x as its second field; the message
    // names it as column 2, row 2.
    cell.write("2\n0.1\n0.1 0.2\n0.04 0.01\n0.01 x\n");
    cell.close();
    // The placeholder is replaced only now, since the folder exists only within this run.
    arguments.replaceInStrings(QStringLiteral("@DIR@"), dir.path());
    const Run run = Start(kProgram, arguments);
    QCOMPARE(run.exit, exit);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // No failing run leaves a.pdf in the temporary folder.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.pdf"))));
  }
};

// A core application without a GUI is enough, since the tests only start processes and read files.
QTEST_GUILESS_MAIN(ReportCommandTest)
#include "ReportCommandTest.moc"
