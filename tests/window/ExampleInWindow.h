#pragma once

// The three-security example (support/ThreeSecurityExample.h) in the window: entering it into
// the tables and reading what a run left there. Needs only the window, not QTest, so that the
// stand-alone programs can enter the example too.

#include <QString>
#include <QStringList>

#include "MainUnit.h"
#include "platform/DecimalSeparator.h"
#include "qtplatform/Edit.h"
#include "qtplatform/SpeedButton.h"
#include "qtplatform/StringGrid.h"
#include "qtplatform/ValueListEditor.h"
#include "support/ThreeSecurityExample.h"

namespace kelvora::testing {

// `text`, written with '.', under the locale's decimal separator.
inline QString Sep(const char* text) {
  return QString::fromUtf8(text).replace(QLatin1Char('.'), QLatin1Char(DecimalSeparator()));
}

// Enters `covariance` (covariance[c][r] is grid cell (c + 1, r + 1)) and the example's returns
// under the window's own separator, and `target` as it is given.
inline void EnterExample(TfrmMain& w, const QString& target,
                         const char* const (&covariance)[3][3] = example::kCovariance) {
  const QChar separator = w.ZeroText().at(1);
  const auto inWindow = [separator](const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char('.'), separator);
  };
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) w.sgCovTable->SetCells(c + 1, r + 1, inWindow(covariance[c][r]));
  for (int r = 0; r < 3; ++r) w.veEffect->SetCells(1, r + 1, inWindow(example::kReturns[r]));
  w.edEE->setText(target);
}

// The texts of the weights list, security by security.
inline QStringList Weights(const TfrmMain& w) {
  QStringList texts;
  for (int r = 1; r < w.veWeigth->RowCount(); ++r) texts << w.veWeigth->Cells(1, r);
  return texts;
}

// No run going and the window ready for the next.
inline bool IsIdle(const TfrmMain& w) {
  return w.Calculator() == nullptr && w.btnGo->isEnabled();
}

}  // namespace kelvora::testing
