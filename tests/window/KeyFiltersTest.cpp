// Keyboard filters of the security count and the target return, driven by real key events
// on the focused controls of a real window. The count runs once; the target return runs under
// a comma locale and under a point locale, each with its own window (the zero text keeps the
// separator of the window's creation).

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <cstdlib>
#include <memory>

#include "MainUnit.h"
#include "platform/DecimalSeparator.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpinEdit.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

// A key with the text a desktop keyboard sends along with it.
struct TKeyStroke {
  Qt::Key key;
  QString text;
};

// Glyphs in a key script for keys that type no printable character.
TKeyStroke StrokeFor(QChar glyph) {
  switch (glyph.unicode()) {
    case u'⌫':
      return {Qt::Key_Backspace, QStringLiteral("\b")};
    case u'⌦':
      return {Qt::Key_Delete, QStringLiteral("\x7f")};
    case u'⏎':
      return {Qt::Key_Return, QStringLiteral("\r")};
    case u'⌤':
      return {Qt::Key_Enter, QStringLiteral("\r")};
    case u'⎋':
      return {Qt::Key_Escape, QStringLiteral("\x1b")};
    case u'⇤':
      return {Qt::Key_Home, QString()};
    case u'⇥':
      return {Qt::Key_End, QString()};
    case u'⇞':
      return {Qt::Key_PageUp, QString()};
    case u'⇟':
      return {Qt::Key_PageDown, QString()};
    case u'↑':
      return {Qt::Key_Up, QString()};
    case u'↓':
      return {Qt::Key_Down, QString()};
    case u'←':
      return {Qt::Key_Left, QString()};
    default:
      break;
  }
  const char16_t c = glyph.toUpper().unicode();
  const Qt::Key key = c >= 0x20 && c < 0x7f ? static_cast<Qt::Key>(c) : Qt::Key_unknown;
  return {key, QString(glyph)};
}

// Types the script into the widget that has the keyboard focus, one key click per glyph.
void TypeIntoFocus(const QString& script) {
  for (const QChar glyph : script) {
    const TKeyStroke stroke = StrokeFor(glyph);
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), stroke.key, stroke.text,
                        Qt::NoModifier);
  }
}

// The resize disables the count and enables it again: counting those switches tells
// whether a resize ran at all.
class TEnabledChangeCounter : public QObject {
 public:
  explicit TEnabledChangeCounter(QWidget* widget) : QObject(widget) {
    widget->installEventFilter(this);
  }
  int count = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) ++count;
    return false;
  }
};

std::unique_ptr<TfrmMain> ShowWindow() {
  auto window = std::make_unique<TfrmMain>();
  window->show();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  return window;
}

}  // namespace

class CountKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    FWindow = ShowWindow();
    QVERIFY(FWindow);
  }
  void cleanupTestCase() { FWindow.reset(); }

  void init() {
    if (!FWindow->isVisible()) {
      FWindow->show();
      QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    }
    TCSpinEdit* count = FWindow->sePn;
    count->SetEditorEnabled(false);
    count->SetMinValue(2);
    count->SetMaxValue(100);
  }

  void keyMovesCountAndResizesTables_data() {
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("expected");

    QTest::newRow("page up 3 to 13") << 2 << 100 << 3 << "⇞" << 13;
    QTest::newRow("page up 90 to 100") << 2 << 100 << 90 << "⇞" << 100;
    QTest::newRow("page up 95 stops at 100") << 2 << 100 << 95 << "⇞" << 100;
    QTest::newRow("page up at 100 stays") << 2 << 100 << 100 << "⇞" << 100;
    QTest::newRow("page down 50 to 40") << 2 << 100 << 50 << "⇟" << 40;
    QTest::newRow("page down 12 to 2") << 2 << 100 << 12 << "⇟" << 2;
    QTest::newRow("page down 11 stops at 2") << 2 << 100 << 11 << "⇟" << 2;
    QTest::newRow("page down at 2 stays") << 2 << 100 << 2 << "⇟" << 2;
    QTest::newRow("home 50 to 2") << 2 << 100 << 50 << "⇤" << 2;
    QTest::newRow("home at 2 stays") << 2 << 100 << 2 << "⇤" << 2;
    QTest::newRow("end 3 to 100") << 2 << 100 << 3 << "⇥" << 100;
    QTest::newRow("end at 100 stays") << 2 << 100 << 100 << "⇥" << 100;
    QTest::newRow("return keeps 50") << 2 << 100 << 50 << "⏎" << 50;
    QTest::newRow("keypad enter keeps 50") << 2 << 100 << 50 << "⌤" << 50;
    QTest::newRow("left arrow keeps 50") << 2 << 100 << 50 << "←" << 50;
    QTest::newRow("up arrow steps one") << 2 << 100 << 3 << "↑" << 4;
    QTest::newRow("up arrow at 100 stays") << 2 << 100 << 100 << "↑" << 100;
    QTest::newRow("down arrow steps one") << 2 << 100 << 3 << "↓" << 2;
    QTest::newRow("down arrow at 2 stays") << 2 << 100 << 2 << "↓" << 2;
    QTest::newRow("two page ups from 85") << 2 << 100 << 85 << "⇞⇞" << 100;
    // The bounds are the control's own, read at each key.
    QTest::newRow("page up stops at the control's 50") << 5 << 50 << 45 << "⇞" << 50;
    QTest::newRow("page down stops at the control's 5") << 5 << 50 << 12 << "⇟" << 5;
    QTest::newRow("end goes to the control's 50") << 5 << 50 << 20 << "⇥" << 50;
    QTest::newRow("home goes to the control's 5") << 5 << 50 << 20 << "⇤" << 5;
  }

  // A key that changes the count has resized all three tables by the time it returns; a key
  // that leaves the count as it is runs no resize.
  void keyMovesCountAndResizesTables() {
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(int, expected);
    TCSpinEdit* count = FWindow->sePn;
    count->SetMinValue(minValue);
    count->SetMaxValue(maxValue);
    count->SetValue(start);
    QCOMPARE(FWindow->sgCovTable->RowCount(), start + 1);
    count->setFocus();
    QCOMPARE(QApplication::focusWidget(), count);

    QSignalSpy changes(count, &QSpinBox::valueChanged);
    TEnabledChangeCounter resizeSwitches(count);
    TypeIntoFocus(keys);

    QCOMPARE(count->Value(), expected);
    QCOMPARE(count->text(), QString::number(expected));
    const bool changed = expected != start;
    QCOMPARE(changes.count() > 0, changed);
    QCOMPARE(resizeSwitches.count > 0, changed);
    ExpectTablesOf(expected);
  }

  void typedCharacterLeavesCount_data() {
    QTest::addColumn<bool>("editorEnabled");
    QTest::addColumn<QString>("keys");

    QTest::newRow("digit") << false << "7";
    QTest::newRow("letter") << false << "a";
    QTest::newRow("minus") << false << "-";
    QTest::newRow("space") << false << " ";
    // With the spin edit's own filter letting numbers through, only the handler refuses.
    QTest::newRow("digit, editor on") << true << "7";
    QTest::newRow("plus, editor on") << true << "+";
    QTest::newRow("minus, editor on") << true << "-";
    QTest::newRow("backspace, editor on") << true << "⌫";
  }

  void typedCharacterLeavesCount() {
    QFETCH(bool, editorEnabled);
    QFETCH(QString, keys);
    TCSpinEdit* count = FWindow->sePn;
    count->SetValue(3);
    count->SetEditorEnabled(editorEnabled);
    count->setFocus();
    QCOMPARE(QApplication::focusWidget(), count);
    auto* editor = count->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setCursorPosition(1);  // so that an accepted Backspace would delete the digit

    QSignalSpy changes(count, &QSpinBox::valueChanged);
    TypeIntoFocus(keys);

    QCOMPARE(count->text(), QStringLiteral("3"));
    QCOMPARE(count->Value(), 3);
    QCOMPARE(changes.count(), 0);
  }

  // The window sees Esc before any control does. Last: closing the main window asks the
  // application to quit.
  void escapeClosesWindowFromEitherControl_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("count") << "sePn";
    QTest::newRow("target return") << "edEE";
  }

  void escapeClosesWindowFromEitherControl() {
    QFETCH(QString, control);
    QWidget* target = FWindow->findChild<QWidget*>(control);
    QVERIFY(target);
    const QString targetReturn = FWindow->edEE->text();
    const int count = FWindow->sePn->Value();
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    TypeIntoFocus(QStringLiteral("⎋"));

    QVERIFY(!FWindow->isVisible());
    QCOMPARE(FWindow->edEE->text(), targetReturn);
    QCOMPARE(FWindow->sePn->Value(), count);
  }

 private:
  void ExpectTablesOf(int securities) const {
    const QString last = QString::number(securities);
    TStringGrid* grid = FWindow->sgCovTable;
    QCOMPARE(grid->RowCount(), securities + 1);
    QCOMPARE(grid->ColCount(), securities + 1);
    QCOMPARE(grid->Cells(0, securities), last);
    QCOMPARE(grid->Cells(securities, 0), last);
    QCOMPARE(grid->Cells(securities, securities), FWindow->ZeroText());
    for (TValueListEditor* list : {FWindow->veEffect, FWindow->veWeigth}) {
      QCOMPARE(list->RowCount(), securities + 1);
      QCOMPARE(list->Cells(0, securities), last);
    }
  }

  std::unique_ptr<TfrmMain> FWindow;
};

// The target return's filter under one locale. In the rows, '~' stands for the locale's
// decimal separator and '^' for the other one, both in the texts and in the typed keys.
class TargetReturnKeysTest : public QObject {
  Q_OBJECT

 public:
  explicit TargetReturnKeysTest(char separator) : FSeparator(separator) {}

 private slots:
  void initTestCase() {
    QCOMPARE(DecimalSeparator(), FSeparator);
    FWindow = ShowWindow();
    QVERIFY(FWindow);
    QCOMPARE(FWindow->ZeroText(), Localised(QStringLiteral("0~00000")));
  }
  void cleanupTestCase() { FWindow.reset(); }

  void typedKeys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");  // -1: no selection, the caret at the end
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    // Digits, bounded by the zero text's seven characters.
    QTest::newRow("digit refused at seven") << "0~00000" << -1 << 0 << "5"
                                            << "0~00000";
    QTest::newRow("digit after backspace") << "0~00000" << -1 << 0 << "⌫5"
                                           << "0~00005";
    QTest::newRow("digit over whole selection") << "0~00000" << 0 << 7 << "7"
                                                << "7";
    QTest::newRow("digit over one selected") << "0~00000" << 0 << 1 << "5"
                                             << "5~00000";
    QTest::newRow("digits stop at seven") << "" << -1 << 0 << "123456789"
                                          << "1234567";
    QTest::newRow("backspace at seven") << "0~00000" << -1 << 0 << "⌫⌫"
                                        << "0~000";
    QTest::newRow("delete at seven") << "0~00000" << -1 << 0 << "⇤⌦⌦"
                                     << "00000";
    QTest::newRow("other script digit") << "15" << -1 << 0 << "٣"
                                        << "15";
    // One separator: the locale's own present refuses both, else either goes in as typed.
    QTest::newRow("comma with separator") << "1~5" << -1 << 0 << ","
                                          << "1~5";
    QTest::newRow("point with separator") << "1~5" << -1 << 0 << "."
                                          << "1~5";
    QTest::newRow("comma without separator") << "15" << -1 << 0 << ","
                                             << "15,";
    QTest::newRow("point without separator") << "15" << -1 << 0 << "."
                                             << "15.";
    QTest::newRow("comma at seven") << "1234567" << -1 << 0 << ","
                                    << "1234567,";
    QTest::newRow("point at seven") << "1234567" << -1 << 0 << "."
                                    << "1234567.";
    QTest::newRow("other separator only") << "1^5" << -1 << 0 << "~"
                                          << "1^5~";
    QTest::newRow("locale's then other") << "15" << -1 << 0 << "~^"
                                         << "15~";
    QTest::newRow("other then locale's") << "15" << -1 << 0 << "^~^"
                                         << "15^~";
    QTest::newRow("separator over selection") << "1~5" << 1 << 1 << "~"
                                              << "1~5";
    // Nothing else, so no negative target return can be typed.
    QTest::newRow("minus") << "15" << -1 << 0 << "-"
                           << "15";
    QTest::newRow("minus at start") << "15" << 0 << 0 << "-"
                                    << "15";
    QTest::newRow("plus") << "15" << -1 << 0 << "+"
                          << "15";
    QTest::newRow("latin letters") << "15" << -1 << 0 << "aEe"
                                   << "15";
    QTest::newRow("cyrillic letter") << "15" << -1 << 0 << "б"
                                     << "15";
    QTest::newRow("space") << "15" << -1 << 0 << " "
                           << "15";
    QTest::newRow("return") << "15" << -1 << 0 << "⏎"
                            << "15";
    QTest::newRow("keypad enter") << "15" << -1 << 0 << "⌤"
                                  << "15";
    QTest::newRow("letter over selection") << "0~00000" << 0 << 7 << "x"
                                           << "0~00000";
  }

  void typedKeys() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    TEdit* targetReturn = FWindow->edEE;
    targetReturn->setFocus();
    QCOMPARE(QApplication::focusWidget(), targetReturn);
    targetReturn->setText(Localised(text));
    if (selectionStart < 0) {
      targetReturn->deselect();
    } else if (selectionLength == 0) {
      targetReturn->setCursorPosition(selectionStart);
    } else {
      targetReturn->setSelection(selectionStart, selectionLength);
    }

    TypeIntoFocus(Localised(keys));

    QCOMPARE(targetReturn->text(), Localised(expected));
  }

  // Pasted text, from the context menu or by the keys, goes through the filter as if each
  // of its characters were typed.
  void pastedText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("refused characters dropped") << "" << false << "1a2~3^4-5 6"
                                                << "12~3456";
    QTest::newRow("digits stop at seven") << "" << false << "123456789"
                                          << "1234567";
    QTest::newRow("nothing at seven") << "0~00000" << false << "9"
                                      << "0~00000";
    QTest::newRow("over the selection") << "0~00000" << true << "0~15"
                                        << "0~15";
    QTest::newRow("negative refused") << "" << false << "-0~5"
                                      << "0~5";
    QTest::newRow("line break dropped") << "" << false << "1\n2"
                                        << "12";
  }

  void pastedText() {
    QFETCH(QString, text);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    TEdit* targetReturn = FWindow->edEE;
    targetReturn->setFocus();
    QGuiApplication::clipboard()->setText(Localised(pasted).replace("\\n", "\n"));
    for (const bool fromMenu : {true, false}) {
      targetReturn->setText(Localised(text));
      if (selectAll) targetReturn->selectAll();
      if (fromMenu) {
        const std::unique_ptr<QMenu> menu(targetReturn->CreateContextMenu());
        QAction* paste = nullptr;
        for (QAction* action : menu->actions())
          if (action->text().startsWith(QLineEdit::tr("&Paste"))) paste = action;
        QVERIFY(paste);
        paste->trigger();
      } else {
        QTest::keyClick(targetReturn, Qt::Key_V, Qt::ControlModifier);
      }
      QCOMPARE(targetReturn->text(), Localised(expected));
    }
  }

 private:
  QString Localised(QString pattern) const {
    const QChar other = FSeparator == ',' ? u'.' : u',';
    return pattern.replace(u'~', QLatin1Char(FSeparator)).replace(u'^', other);
  }

  char FSeparator;
  std::unique_ptr<TfrmMain> FWindow;
};

}  // namespace kelvora

int main(int argc, char** argv) {
  // A closed window keeps its problem in the test folders, not in the user's own.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  int failures = 0;
  {
    setenv("LC_ALL", "C.UTF-8", 1);
    kelvora::CountKeysTest test;
    failures += QTest::qExec(&test, argc, argv);
  }
  struct TLocale {
    const char* name;
    char separator;
  };
  for (const TLocale locale : {TLocale{"ru_RU.UTF-8", ','}, TLocale{"C.UTF-8", '.'}}) {
    setenv("LC_ALL", locale.name, 1);
    kelvora::TargetReturnKeysTest test(locale.separator);
    failures += QTest::qExec(&test, argc, argv);
  }
  return failures == 0 ? 0 : 1;
}

#include "KeyFiltersTest.moc"
