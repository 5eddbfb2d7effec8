/*
 * Parses a mask string into a template of characters plus three options, then answers for each
 * position whether it is a literal and which characters an editable one takes.
 */
#include "EditMask.h"

#include <QStringList>

namespace kelvora {

namespace {

bool IsPlaceholder(QChar c) {
  return c == QLatin1Char('#') || c == QLatin1Char('0');
}

}  // namespace

TEditMask::TEditMask(const QString& mask) {
  // Missing fields keep the defaults; "!##0.00;0;_" gives right alignment, template "##0.00", no
  // saved literals, blank '_'.
  const QStringList fields = mask.split(QLatin1Char(';'));
  QString pattern = fields.value(0);
  if (pattern.startsWith(QLatin1Char('!'))) {
    rightAligned_ = true;
    pattern.remove(0, 1);
  }
  // Any second field other than "0" keeps literals saved.
  if (fields.size() > 1) saveLiterals_ = fields[1] != QLatin1String("0");
  if (fields.size() > 2 && !fields[2].isEmpty()) blank_ = fields[2][0];
  template_.assign(pattern.begin(), pattern.end());
}

bool TEditMask::IsLiteral(int pos) const {
  return !IsPlaceholder(Literal(pos));
}

bool TEditMask::Accepts(int pos, QChar c) const {
  const QChar kind = Literal(pos);
  const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
  if (kind == QLatin1Char('0')) return digit;
  if (kind == QLatin1Char('#'))
    return digit || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char(' ');
  // A literal position, such as the '.' above, takes nothing.
  return false;
}

}  // namespace kelvora
