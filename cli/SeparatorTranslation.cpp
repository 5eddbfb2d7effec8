/*
 * Maps a number text between the command's chosen decimal separator and the locale's, one
 * character at a time. When the two separators are the same, both directions return the text
 * unchanged.
 */
#include "cli/SeparatorTranslation.h"

namespace kelvora {

TSeparatorTranslation::TSeparatorTranslation(char chosen, char locale)
    : chosen_(chosen), locale_(locale), unreadable_(locale == '?' ? '!' : '?') {}

std::string TSeparatorTranslation::ToLocale(std::string_view text) const {
  std::string translated(text);
  if (Identity()) return translated;
  // With chosen '.' and locale ',', "1.5" becomes "1,5", and "1,5" becomes "1?5", which stays
  // unreadable.
  for (char& c : translated) {
    if (c == chosen_) {
      c = locale_;
    } else if (c == locale_) {
      c = unreadable_;
    }
  }
  return translated;
}

std::string TSeparatorTranslation::FromLocale(std::string_view text) const {
  std::string translated(text);
  if (Identity()) return translated;
  for (char& c : translated) {
    // Only the locale's separator is replaced. Every other character, the chosen separator
    // included, stays as it is.
    if (c == locale_) c = chosen_;
  }
  return translated;
}

}  // namespace kelvora
