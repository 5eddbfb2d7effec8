/*
 * Builds the locale numbers are shown in: Russian when the program's separator is a comma,
 * otherwise C, and never grouping digits.
 */
#include "app/analysis/NumberLocale.h"

#include "platform/DecimalSeparator.h"

namespace kelvora {

QLocale NumberLocale() {
  QLocale locale = DecimalSeparator() == ',' ? QLocale(QLocale::Russian) : QLocale::c();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

}  // namespace kelvora
