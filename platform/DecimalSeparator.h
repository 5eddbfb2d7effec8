#pragma once

namespace kelvora {

// The decimal separator of the user's numeric locale, read afresh at every call from
// LC_ALL, LC_NUMERIC and LANG (the first one set and not empty wins). A locale that is not
// installed still gives its language's separator, so "ru_RU.UTF-8" reads ',' everywhere.
// "C", "POSIX" and an unset locale give '.'.
char DecimalSeparator();

}  // namespace kelvora
