// The clipboard: copying and pasting blocks of the input tables, and copying the result.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <algorithm>
#include <string>

#include "MainUnit.h"
#include "calc/ResultFormat.h"
#include "problem/Problem.h"
#include "problem/TextBlock.h"
#include "qtplatform/MaskEdit.h"
#include "qtplatform/StaticText.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"

namespace kelvora {
namespace {

constexpr const char* kPasteCaption = "Вставка";

bool Holds(const QWidget* table, const QWidget* focus) {
  return focus != nullptr && (focus == table || table->isAncestorOf(focus));
}

// A one-field text pasted into an open cell editor goes to the editor, as typing would.
bool IsOneField(const TextBlockResult& parsed, const QString& text) {
  if (parsed.status == TextBlockStatus::Read)
    return parsed.block.rows == 1 && parsed.block.columns == 1;
  const QString trimmed = text.trimmed();
  return !trimmed.contains(QLatin1Char('\n')) && !trimmed.contains(QLatin1Char('\r')) &&
         !trimmed.contains(QLatin1Char('\t')) && !trimmed.contains(QLatin1Char(';'));
}

QString TextOf(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

void TfrmMain::BindClipboardEvents() {
  auto* copyResult = new QAction(QStringLiteral("Копировать результат"), this);
  copyResult->setObjectName(QStringLiteral("actCopyResult"));
  copyResult->setShortcuts(
      {QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_C),
       QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | static_cast<Qt::Key>(0x0421))});
  copyResult->setShortcutContext(Qt::WindowShortcut);
  connect(copyResult, &QAction::triggered, this, [this] { CopyResult(); });
  for (QWidget* control : {static_cast<QWidget*>(veWeigth), veWeigth->focusProxy(),
                           static_cast<QWidget*>(stMinRisk)}) {
    control->setContextMenuPolicy(Qt::ActionsContextMenu);
    control->addAction(copyResult);
  }
}

// Ctrl+C in the input tables copies cells, in the weights list the result. An open cell
// editor keeps its own copy of part of its text.
bool TfrmMain::CopyKey() {
  const QWidget* focus = QApplication::focusWidget();
  if (Holds(veWeigth, focus)) {
    CopyResult();
    return true;
  }
  TStringGrid* table = FocusedTable(focus);
  if (table == nullptr) return false;
  auto* editor = qobject_cast<QLineEdit*>(table->InplaceEditor());
  if (editor != nullptr && editor == focus && editor->hasSelectedText() &&
      editor->selectedText() != editor->text()) {
    editor->copy();
    return false;
  }
  CopyCells(table);
  return true;
}

// Ctrl+V in the input tables pastes a block; an open cell editor takes a single field.
bool TfrmMain::PasteKey() {
  const QWidget* focus = QApplication::focusWidget();
  TStringGrid* table = FocusedTable(focus);
  if (table == nullptr) return false;
  auto* editor = qobject_cast<QLineEdit*>(table->InplaceEditor());
  if (editor != nullptr && editor == focus) {
    const QString text = QApplication::clipboard()->text();
    const TextBlockResult parsed = ParseTextBlock(text.toStdString(), FZeroText.at(1).toLatin1());
    if (IsOneField(parsed, text)) {
      if (PasteIntoEditor(*table, parsed, text)) return true;
      editor->paste();
      return false;
    }
  }
  PasteCells(table);
  return true;
}

TStringGrid* TfrmMain::FocusedTable(const QWidget* focus) const {
  if (Holds(sgCovTable, focus)) return sgCovTable;
  if (Holds(veEffect, focus)) return veEffect;
  return nullptr;
}

// A masked editor takes the field as typed, a number with the window's separator; an editor
// without a mask pastes for itself.
bool TfrmMain::PasteIntoEditor(TStringGrid& table, const TextBlockResult& parsed,
                               const QString& text) {
  auto* editor = qobject_cast<TMaskEdit*>(table.InplaceEditor());
  if (editor == nullptr || !editor->Masked()) return false;
  editor->TypeText(parsed.status == TextBlockStatus::Read ? TextOf(parsed.block.Cell(1, 1))
                                                          : text.trimmed());
  return true;
}

// Texts as a calculation reads them (NormalizeTables): a blank the mask left is dropped in the
// grid and reads as 0 in the returns.
void TfrmMain::CopyCells(TStringGrid* table) {
  TGridRect rect = table->Selection();
  const bool returns = table == veEffect;
  if (returns) rect.Left = rect.Right = 1;
  QStringList lines;
  for (int row = rect.Top; row <= rect.Bottom; ++row) {
    QStringList fields;
    for (int col = rect.Left; col <= rect.Right; ++col) {
      QString text = table->Cells(col, row);
      if (returns)
        text.replace(QLatin1Char(' '), QLatin1Char('0'));
      else
        text.remove(QLatin1Char(' '));
      fields << text;
    }
    lines << fields.join(QLatin1Char('\t'));
  }
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

// The block goes at the top left of the selection. The returns list takes a column, or a row
// laid out across as a column. An empty field leaves its cell as it is. Cells are written as
// they are: the mirror toggle mirrors typing only.
bool TfrmMain::PasteCells(TStringGrid* table) {
  if (Calculator() != nullptr) return false;
  const char separator = FZeroText.at(1).toLatin1();
  const TextBlockResult parsed =
      ParseTextBlock(QApplication::clipboard()->text().toStdString(), separator);
  if (parsed.status != TextBlockStatus::Read) {
    Reporter().ShowError(kPasteCaption, TextBlockErrorText(parsed));
    return false;
  }
  const TextBlock& block = parsed.block;
  const TGridRect at = table->Selection();
  const bool returns = table == veEffect;
  if (returns && block.rows > 1 && block.columns > 1) {
    Reporter().ShowError(kPasteCaption,
                         "В список эффективностей вставляется один столбец или одна строка "
                         "чисел, а в блоке " +
                             std::to_string(block.rows) + " строк и " +
                             std::to_string(block.columns) + " столбцов");
    return false;
  }
  const int length = std::max(block.rows, block.columns);
  const int needed =
      returns ? at.Top + length - 1 : std::max(at.Left + block.columns, at.Top + block.rows) - 1;
  if (needed > kMaxWindowSecurities) {
    Reporter().ShowError(kPasteCaption, "Блок не помещается: вставленный сюда, он потребовал бы " +
                                            std::to_string(needed) +
                                            " ценных бумаг, а окно вмещает от 2 до 100");
    return false;
  }

  setUpdatesEnabled(false);
  table->SetEditorMode(false);
  if (needed > sgCovTable->RowCount() - 1) ResizeTables(needed);
  for (int row = 1; row <= block.rows; ++row) {
    for (int col = 1; col <= block.columns; ++col) {
      const std::string& text = block.Cell(col, row);
      if (text.empty()) continue;
      if (returns)
        table->SetCells(1, at.Top + std::max(row, col) - 1, TextOf(text));
      else
        table->SetCells(at.Left + col - 1, at.Top + row - 1, TextOf(text));
    }
  }
  if (!returns)
    table->SetSelection({at.Left, at.Top, at.Left + block.columns - 1, at.Top + block.rows - 1});
  setUpdatesEnabled(true);
  return true;
}

// The last run's weights at full precision while the list still shows them (not cleared, N
// not changed); otherwise the texts shown.
void TfrmMain::CopyResult() {
  const int count = veWeigth->RowCount() - 1;
  bool kept = static_cast<int>(FLastWeights.size()) == count;
  for (int k = 1; kept && k <= count; ++k)
    kept = veWeigth->Cells(1, k).toStdString() ==
           TPackageCalculator::WeightText(FLastWeights[static_cast<std::size_t>(k - 1)],
                                          FZeroText.at(1).toLatin1());
  const char separator = FZeroText.at(1).toLatin1();
  const bool named = static_cast<int>(FNames.size()) >= count;
  QStringList lines;
  lines << (named ? QStringLiteral("Бумага\tНазвание\tУдельный вес")
                  : QStringLiteral("Бумага\tУдельный вес"));
  for (int k = 1; k <= count; ++k) {
    QStringList fields{veWeigth->Cells(0, k)};
    if (named) fields << TextOf(FNames[static_cast<std::size_t>(k - 1)]);
    fields << (kept ? TextOf(ResultNumberText(FLastWeights[static_cast<std::size_t>(k - 1)],
                                              separator))
                    : veWeigth->Cells(1, k));
    lines << fields.join(QLatin1Char('\t'));
  }
  const QString risk = kept ? TextOf(ResultNumberText(FLastRisk, separator)) : stMinRisk->text();
  lines << (named ? QStringLiteral("Минимальный риск\t\t") : QStringLiteral("Минимальный риск\t")) +
               risk;
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TfrmMain::KeepResult(const TPackageCalculator& calculator) {
  FLastWeights.resize(calculator.Count());
  for (std::uint32_t i = 0; i < calculator.Count(); ++i) FLastWeights[i] = calculator.Weight(i);
  FLastRisk = calculator.MinRisk();
}

}  // namespace kelvora
