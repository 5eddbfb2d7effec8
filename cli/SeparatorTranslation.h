#pragma once

#include <string>
#include <string_view>

namespace kelvora {

// The calculator reads and writes numbers with the locale's decimal separator. To give the
// command its own separator, every number text is translated on the way in (its separator
// becomes the locale's) and on the way out (back again). A text that holds the locale's
// separator where that is not the chosen one is not a number under the chosen separator; its
// separator is replaced by a character that no number contains, so it stays unreadable.
class TSeparatorTranslation {
 public:
  TSeparatorTranslation(char chosen, char locale);

  bool Identity() const { return chosen_ == locale_; }
  // A text written with the chosen separator, as the locale's parsing must see it.
  std::string ToLocale(std::string_view text) const;
  // A text formatted with the locale's separator, written with the chosen one.
  std::string FromLocale(std::string_view text) const;

 private:
  char chosen_;
  char locale_;
  char unreadable_;
};

}  // namespace kelvora
