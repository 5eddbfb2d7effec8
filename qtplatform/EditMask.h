#pragma once

// A classic edit mask "template;save-literals;blank": '!' at the start fits text right-aligned,
// '#' takes a digit, '+', '-' or a blank, '0' a digit only, and any
// other template character is a literal shown in place (here the decimal separator).

#include <QChar>
#include <QString>
#include <vector>

namespace kelvora {

class TEditMask {
 public:
  explicit TEditMask(const QString& mask = QString());

  int Size() const { return static_cast<int>(template_.size()); }
  bool IsLiteral(int pos) const;
  QChar Literal(int pos) const { return template_[static_cast<std::size_t>(pos)]; }
  // Whether the editable position takes `c`; a blank is ' '.
  bool Accepts(int pos, QChar c) const;
  bool RightAligned() const { return rightAligned_; }
  bool SaveLiterals() const { return saveLiterals_; }
  QChar BlankChar() const { return blank_; }

 private:
  std::vector<QChar> template_;
  bool rightAligned_ = false;
  bool saveLiterals_ = true;
  QChar blank_ = QLatin1Char('_');
};

}  // namespace kelvora
