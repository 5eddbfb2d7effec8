#pragma once

// Typed characters of the controls that filter them.

#include <QChar>
#include <QKeyEvent>
#include <functional>

namespace kelvora {

// Given a typed character (Backspace is QChar(8)), returns the character to take in its place:
// the same one, another, or QChar(0) to refuse it.
using CharFilter = std::function<QChar(QChar typed)>;

// Whether a key going down types a character. Escape and Delete carry a text but are
// editing keys, so they never reach a character filter.
bool TypesCharacter(const QKeyEvent& event);

// Offers the character typed by `event` to `filter`, then hands `forward` what is left:
// nothing when the filter refused it, the event itself when the filter kept it, and an
// event carrying the replacement when the filter changed it.
void FilterTypedCharacter(QKeyEvent* event, const CharFilter& filter,
                          const std::function<void(QKeyEvent*)>& forward);

}  // namespace kelvora
