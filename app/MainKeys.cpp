// The window's keys: actions for Esc, the run keys, the file keys and the clipboard keys,
// each in both keyboard layouts; the filters of the security count and the target return.
#include <QAction>
#include <QFileInfo>
#include <QKeySequence>

#include "MainFocus.h"
#include "MainUnit.h"
#include "platform/DecimalSeparator.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

constexpr char16_t kBackspace = 8;

// Only ASCII digits: QChar::isDigit would also let other scripts' digits into the number.
bool IsAsciiDigit(QChar key) {
  return key >= u'0' && key <= u'9';
}

bool IsSeparatorKey(QChar key) {
  return key == u'.' || key == u',';
}

// Ctrl with a Latin letter and with the Russian layout's letter on the same key, so that the
// key works in either layout.
QList<QKeySequence> CtrlLetter(Qt::Key latin, char16_t cyrillic) {
  return {QKeySequence(Qt::ControlModifier | latin),
          QKeySequence(Qt::ControlModifier | static_cast<Qt::Key>(cyrillic))};
}

QList<QKeySequence> CtrlShiftLetter(Qt::Key latin, char16_t cyrillic) {
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  return {QKeySequence(ctrlShift | latin),
          QKeySequence(ctrlShift | static_cast<Qt::Key>(cyrillic))};
}

// A window action: its keys reach it from every control of the window (an open cell editor
// included), and it is found by its object name.
QAction* AddWindowAction(QWidget* window, const char* name, const QString& text,
                         const QList<QKeySequence>& keys) {
  auto* action = new QAction(text, window);
  action->setObjectName(QLatin1String(name));
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  window->addAction(action);
  return action;
}

}  // namespace

// Esc closes the window. F9 and Ctrl+Enter (either Enter key) click btnGo when it takes
// clicks, so a run starts and stops exactly as from the button; the other buttons' keys do
// the same for theirs. Ctrl+C and Ctrl+V copy and paste in the tables; elsewhere the focused
// control keeps them. F6 brings the focus to the weights list, which Tab passes by; the
// buttons join the Tab round after the inputs.
void TfrmMain::BindWindowKeys() {
  const auto clickWhenEnabled = [](TSpeedButton* button) {
    return [button] {
      if (button->isEnabled()) button->click();
    };
  };
  connect(AddWindowAction(this, "actClose", QStringLiteral("Закрыть"), {Qt::Key_Escape}),
          &QAction::triggered, this, &QWidget::close);
  connect(
      AddWindowAction(this, "actRun", QStringLiteral("Начать/прервать вычисления"),
                      {QKeySequence(Qt::Key_F9), QKeySequence(Qt::ControlModifier | Qt::Key_Return),
                       QKeySequence(Qt::ControlModifier | Qt::Key_Enter)}),
      &QAction::triggered, this, clickWhenEnabled(btnGo));
  // Ctrl+O goes to the file dialog at once; the last problem has its own key.
  connect(AddWindowAction(this, "actOpen", QStringLiteral("Открыть задачу…"),
                          CtrlLetter(Qt::Key_O, 0x0429)),
          &QAction::triggered, this, [this] {
            if (btnOpen->isEnabled()) OpenFromFileDialog();
          });
  connect(AddWindowAction(this, "actOpenLast", QStringLiteral("Открыть последнюю задачу"),
                          CtrlShiftLetter(Qt::Key_O, 0x0429)),
          &QAction::triggered, this, [this] {
            if (btnOpen->isEnabled() && QFileInfo::exists(LastProblemPath())) OpenLastProblem();
          });
  connect(AddWindowAction(this, "actClear", QStringLiteral("Очистить таблицы"),
                          {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Delete)}),
          &QAction::triggered, this, clickWhenEnabled(btnClear));
  connect(AddWindowAction(this, "actMirror", QStringLiteral("Изменить режим автоустановки"),
                          CtrlLetter(Qt::Key_M, 0x042C)),
          &QAction::triggered, this, clickWhenEnabled(btnDepend));
  connect(AddWindowAction(this, "actImport", QStringLiteral("Импорт истории цен…"),
                          CtrlLetter(Qt::Key_I, 0x0428)),
          &QAction::triggered, this, [this] {
            if (btnImport->isEnabled()) btnImport->click();
          });
  connect(AddWindowAction(this, "actWeights", QStringLiteral("Веса ценных бумаг"),
                          {QKeySequence(Qt::Key_F6)}),
          &QAction::triggered, this, [this] { veWeigth->setFocus(Qt::ShortcutFocusReason); });
  connect(AddWindowAction(this, "actSave", QStringLiteral("Сохранить задачу…"),
                          CtrlLetter(Qt::Key_S, 0x042B)),
          &QAction::triggered, this, clickWhenEnabled(btnSave));
  connect(
      AddWindowAction(this, "actCopy", QStringLiteral("Копировать"), CtrlLetter(Qt::Key_C, 0x0421)),
      &QAction::triggered, this, [this] { CopyKey(); });
  connect(
      AddWindowAction(this, "actPaste", QStringLiteral("Вставить"), CtrlLetter(Qt::Key_V, 0x041C)),
      &QAction::triggered, this, [this] { PasteKey(); });
  connect(
      AddWindowAction(this, "actReport", QStringLiteral("Отчёт…"), CtrlLetter(Qt::Key_P, 0x0417)),
      &QAction::triggered, this, [this] { ShowReport(); });
  OrderKeyboardFocus(*this);
}

// The count changes only by stepping, never by typing.
QChar TfrmMain::sePnKeyPress(QChar /*Key*/) const {
  return QChar(0);
}

// Backspace, one decimal separator (kept as typed) and digits up to the zero text's length;
// a digit may still replace a selection. Everything else, signs included, is refused.
QChar TfrmMain::edEEKeyPress(QChar Key) const {
  const QString text = edEE->text();
  bool accepted = false;
  if (Key == QChar(kBackspace)) {
    accepted = true;
  } else if (IsSeparatorKey(Key)) {
    accepted = !text.contains(QLatin1Char(DecimalSeparator()));
  } else if (IsAsciiDigit(Key)) {
    accepted = text.length() < FZeroText.length() || edEE->hasSelectedText();
  }
  return accepted ? Key : QChar(0);
}

}  // namespace kelvora
