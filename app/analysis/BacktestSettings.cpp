/*
 * Builds the backtest's settings form and a grid of rule check boxes, with defaults taken from the
 * history's size and its periods per year. Every control's change, including each rule box's
 * toggle, emits Changed. Read turns the form back into a BacktestChoice: it parses the two
 * free-text fields, stops at the first one that does not read, and collects the checked rules into
 * BacktestOptions. A rule that needs a target is left out when no target is typed.
 */
#include "app/analysis/BacktestSettings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "app/analysis/NumberLocale.h"

namespace kelvora {

namespace {

// What each rule does, for its box's hint and a screen reader; in the order of the rules.
const char* const kRuleHints[] = {
    "Наименьший риск при целевой доходности, короткие продажи разрешены",
    "Наименьший риск при целевой доходности, без коротких продаж",
    "Наименьший риск, короткие продажи разрешены",
    "Наименьший риск без коротких продаж",
    "Равные веса: эталон для сравнения",
    "Наибольший коэффициент Шарпа при безрисковой ставке, короткие продажи разрешены"};

// A number as typed, with a decimal comma or point; nothing when empty. `readable` is false
// for a text that is not a finite number.
std::optional<Extended> NumberOf(const QString& text, bool& readable) {
  // Sets `readable` on every path, so the caller can tell an empty field (nullopt, readable) from
  // a bad one (nullopt, not readable).
  QString trimmed = text.trimmed();
  readable = true;
  if (trimmed.isEmpty()) return std::nullopt;
  // Accepts both decimal marks, so "1,5" and "1.5" both give 1.5. A text such as "abc", or one
  // that parses to an infinity, leaves `readable` false.
  trimmed.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  readable = ok && std::isfinite(value);
  if (!readable) return std::nullopt;
  return static_cast<Extended>(value);
}

QString NotANumber(const QString& what, const QString& text) {
  return what + QStringLiteral(" «") + text + QStringLiteral("» — не число");
}

template <typename Control>
Control* Named(Control* control, const char* objectName, const char* accessibleName) {
  control->setObjectName(QLatin1String(objectName));
  control->setAccessibleName(QString::fromUtf8(accessibleName));
  return control;
}

}  // namespace

BacktestSettings::BacktestSettings(int returns, int securities, int periodsPerYear, QWidget* parent)
    : QWidget(parent) {
  // Keeps the upper bound at least 2, so the range stays valid for very short histories. With 3
  // returns, for example, the range is 2..2.
  const int longest = std::max(2, returns - 1);
  window_ = Named(new QSpinBox(this), "backtestWindowBox", "Окно оценки, доходностей");
  window_->setRange(2, longest);
  // Takes a year of returns but at least one more than the number of securities, clamped to the
  // range. For example, 260 returns, 10 securities and 252 periods per year give min(max(252, 11),
  // 259) = 252.
  window_->setValue(std::min(std::max(periodsPerYear, securities + 1), longest));
  expanding_ = Named(new QCheckBox(QStringLiteral("Растущее окно"), this), "backtestExpandingBox",
                     "Растущее окно");
  expanding_->setToolTip(
      QStringLiteral("Оценивать по всем доходностям до решения, а не только по последним"));
  every_ = Named(new QSpinBox(this), "backtestEveryBox", "Пересмотр каждые, доходностей");
  every_->setRange(1, std::max(1, returns));
  // Defaults to a monthly rebalance: 252 periods per year give 21. Integer division gives 0 for
  // fewer than 12 periods per year, so the result is raised to 1.
  every_->setValue(std::max(1, periodsPerYear / 12));
  target_ = Named(new QLineEdit(this), "backtestTargetEdit", "Целевая доходность");
  target_->setPlaceholderText(QStringLiteral("не задана"));
  target_->setToolTip(
      QStringLiteral("Годовая целевая доходность правил target и long-only; без неё они "
                     "не считаются"));
  riskFree_ = Named(new QLineEdit(this), "backtestRiskFreeEdit", "Безрисковая ставка");
  riskFree_->setPlaceholderText(QStringLiteral("0"));
  riskFree_->setToolTip(
      QStringLiteral("Годовая безрисковая ставка: для коэффициента Шарпа и правила max-sharpe"));
  cost_ = Named(new QDoubleSpinBox(this), "backtestCostBox", "Издержки, базисных пунктов");
  cost_->setLocale(NumberLocale());
  cost_->setRange(0, 10000);
  cost_->setDecimals(1);
  cost_->setSuffix(QStringLiteral(" б.п."));
  cost_->setToolTip(QStringLiteral("Издержки в базисных пунктах от стоимости сделок"));

  auto* form = new QFormLayout;
  auto* windowRow = new QHBoxLayout;
  windowRow->addWidget(window_);
  windowRow->addWidget(expanding_);
  form->addRow(QStringLiteral("Окно, доходностей:"), windowRow);
  form->addRow(QStringLiteral("Пересмотр каждые:"), every_);
  form->addRow(QStringLiteral("Целевая доходность:"), target_);
  form->addRow(QStringLiteral("Безрисковая ставка:"), riskFree_);
  form->addRow(QStringLiteral("Издержки:"), cost_);

  auto* rules = new QGroupBox(QStringLiteral("Правила"), this);
  rules->setObjectName(QStringLiteral("backtestRules"));
  auto* grid = new QGridLayout(rules);
  // The boxes are pushed in kAllBacktestRules order, and both kRuleHints and RuleBox index by the
  // rule's numeric value, so that order must match the enum's numbering from 0.
  for (const BacktestRule rule : kAllBacktestRules) {
    const std::string_view name = BacktestRuleName(rule);
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    auto* box = new QCheckBox(text, rules);
    box->setObjectName(QStringLiteral("backtestRule-") + text);
    const QString hint = QString::fromUtf8(kRuleHints[static_cast<std::size_t>(rule)]);
    box->setToolTip(hint);
    box->setAccessibleName(QStringLiteral("Правило ") + text);
    box->setAccessibleDescription(hint);
    box->setChecked(true);
    const int k = static_cast<int>(rules_.size());
    // Fills the grid column by column, three rows high. Six rules give three rows by two columns,
    // and the fifth box (k = 4) lands in row 1, column 1.
    grid->addWidget(box, k % 3, k / 3);
    rules_.push_back(box);
    connect(box, &QCheckBox::toggled, this, &BacktestSettings::Changed);
  }

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(form);
  layout->addWidget(rules);

  connect(window_, &QSpinBox::valueChanged, this, &BacktestSettings::Changed);
  connect(expanding_, &QCheckBox::toggled, this, &BacktestSettings::Changed);
  connect(every_, &QSpinBox::valueChanged, this, &BacktestSettings::Changed);
  connect(target_, &QLineEdit::textChanged, this, &BacktestSettings::Changed);
  connect(riskFree_, &QLineEdit::textChanged, this, &BacktestSettings::Changed);
  connect(cost_, &QDoubleSpinBox::valueChanged, this, &BacktestSettings::Changed);
}

// Indexes by the rule's numeric value and does no bounds check, so it expects a rule from
// kAllBacktestRules.
QCheckBox* BacktestSettings::RuleBox(BacktestRule rule) const {
  return rules_[static_cast<std::size_t>(rule)];
}

BacktestChoice BacktestSettings::Read() const {
  BacktestChoice choice;
  bool readable = true;
  const std::optional<Extended> target = NumberOf(target_->text(), readable);
  // The first field that does not read ends the read: the error names the field and quotes its
  // text, and `options` stays empty.
  if (!readable) {
    choice.error = NotANumber(QStringLiteral("Целевая доходность"), target_->text());
    return choice;
  }
  const std::optional<Extended> rate = NumberOf(riskFree_->text(), readable);
  if (!readable) {
    choice.error = NotANumber(QStringLiteral("Безрисковая ставка"), riskFree_->text());
    return choice;
  }
  BacktestOptions options;
  options.window = static_cast<std::size_t>(window_->value());
  options.expanding = expanding_->isChecked();
  options.every = static_cast<std::size_t>(every_->value());
  options.costBasisPoints = static_cast<Extended>(cost_->value());
  // An absent target or rate becomes 0 here. Rules that need a target are filtered out below
  // whenever the target is absent.
  options.target = target.value_or(0.0L);
  options.riskFree = rate.value_or(0.0L);
  for (const BacktestRule rule : kAllBacktestRules) {
    if (!RuleBox(rule)->isChecked()) continue;
    // Such a rule is skipped rather than reported on its own. The flag lets the caller add a note
    // to the status line.
    if (RuleNeedsTarget(rule) && !target) {
      choice.targetRulesLeftOut = true;
      continue;
    }
    options.rules.push_back(rule);
  }
  // Chooses between two errors: rules were checked but all of them needed the missing target, or
  // no rule was checked at all.
  if (options.rules.empty()) {
    choice.error = choice.targetRulesLeftOut
                       ? QStringLiteral("Выбранным правилам нужна целевая доходность")
                       : QStringLiteral("Не выбрано ни одного правила");
    return choice;
  }
  choice.options = options;
  return choice;
}

}  // namespace kelvora
