#pragma once

// Types a short key script into a widget: ordinary characters are typed as they are, and
// ← → ↑ ↓ ⇤ ⇥ ⌫ ⌦ ↹ ⇞ ✎ stand for Left, Right, Up, Down, Home, End, Backspace, Delete, Tab,
// Shift+Tab, F2; a null target types into the focused widget.

#include <QString>
#include <QTest>
#include <QWidget>

namespace kelvora::testing {

inline void TypeKeys(QWidget* target, const QString& script) {
  for (const QChar c : script) {
    QWidget* widget = target ? target : QApplication::focusWidget();
    switch (c.unicode()) {
      case u'←':
        QTest::keyClick(widget, Qt::Key_Left);
        break;
      case u'→':
        QTest::keyClick(widget, Qt::Key_Right);
        break;
      case u'↑':
        QTest::keyClick(widget, Qt::Key_Up);
        break;
      case u'↓':
        QTest::keyClick(widget, Qt::Key_Down);
        break;
      case u'✎':
        QTest::keyClick(widget, Qt::Key_F2);
        break;
      case u'⇤':
        QTest::keyClick(widget, Qt::Key_Home);
        break;
      case u'⇥':
        QTest::keyClick(widget, Qt::Key_End);
        break;
      case u'⌫':
        QTest::keyClick(widget, Qt::Key_Backspace);
        break;
      case u'⌦':
        QTest::keyClick(widget, Qt::Key_Delete);
        break;
      case u'↹':
        QTest::keyClick(widget, Qt::Key_Tab);
        break;
      case u'⇞':
        QTest::keyClick(widget, Qt::Key_Backtab, Qt::ShiftModifier);
        break;
      default:
        QTest::keyClicks(widget, QString(c));
        break;
    }
  }
}

}  // namespace kelvora::testing
