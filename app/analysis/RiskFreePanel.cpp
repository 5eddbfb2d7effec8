/*
 * Builds the risk-free row: a line edit filtered to a signed decimal with the program's separator,
 * and a combo box of four target meanings. Every keystroke in the field and every change of
 * meaning emits Changed. Rate and Meaning read the current state when asked.
 */
#include "app/analysis/RiskFreePanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "platform/DecimalSeparator.h"
#include "platform/FloatConvert.h"

namespace kelvora {

namespace {

// A sign, digits and one decimal separator, as the target return is typed.
QValidator* NumberFilter(QObject* parent) {
  // The separator is escaped because a bare point would match any character. With ',' the pattern
  // accepts "-12,5", "-", "," and "" whole, but not "1,2,3" or "+1".
  const QString separator = QRegularExpression::escape(QString(QChar(DecimalSeparator())));
  return new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("-?[0-9]*(%1[0-9]*)?").arg(separator)), parent);
}

}  // namespace

RiskFreePanel::RiskFreePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("riskFreePanel"));
  auto* rateLabel = new QLabel(QStringLiteral("Безрисковая ставка:"), this);
  rate_ = new QLineEdit(this);
  rate_->setObjectName(QStringLiteral("riskFreeEdit"));
  rate_->setAccessibleName(QStringLiteral("Безрисковая ставка"));
  rate_->setToolTip(
      QStringLiteral("Безрисковая ставка: касательный портфель, линия рынка "
                     "капитала и коэффициенты Шарпа"));
  rate_->setValidator(NumberFilter(rate_));
  rate_->setMaximumWidth(120);
  rateLabel->setBuddy(rate_);
  auto* meaningLabel = new QLabel(QStringLiteral("Цель:"), this);
  meaning_ = new QComboBox(this);
  meaning_->setObjectName(QStringLiteral("targetMeaningBox"));
  meaning_->setAccessibleName(QStringLiteral("Что означает цель"));
  meaning_->addItems({QStringLiteral("Доходность"), QStringLiteral("Риск"),
                      QStringLiteral("Максимум Шарпа"), QStringLiteral("Минимальный риск")});
  meaningLabel->setBuddy(meaning_);

  auto* layout = new QHBoxLayout(this);
  // No margins: the row adds none inside its parent's layout.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(rateLabel);
  layout->addWidget(rate_);
  layout->addSpacing(16);
  layout->addWidget(meaningLabel);
  layout->addWidget(meaning_);
  layout->addStretch(1);
  connect(rate_, &QLineEdit::textChanged, this, [this] { emit Changed(); });
  connect(meaning_, &QComboBox::currentIndexChanged, this, [this] { emit Changed(); });
}

std::optional<Extended> RiskFreePanel::Rate() const {
  Extended value = 0;
  // Anything ParseFloat does not read as a number gives nothing, including the partial texts the
  // filter lets through.
  if (ParseFloat(rate_->text().toStdString(), DecimalSeparator(), value) != TFloatText::Number) {
    return std::nullopt;
  }
  return value;
}

TargetMeaning RiskFreePanel::Meaning() const {
  return static_cast<TargetMeaning>(meaning_->currentIndex());
}

}  // namespace kelvora
