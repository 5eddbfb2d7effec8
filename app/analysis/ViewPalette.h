#pragma once

// The colours of the securities in the views, and the grey of «Прочие».

#include <QColor>

namespace kelvora {

QColor SecurityColour(int index);
inline const QColor kOthersColour(160, 160, 160);
inline constexpr const char* kOthersLabel = "Прочие";

}  // namespace kelvora
