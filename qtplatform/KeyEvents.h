#pragma once

// Key events of the controls and of the window's key preview.

#include <QChar>
#include <QFlags>
#include <QKeyEvent>
#include <Qt>
#include <functional>

#include "platform/NotifyEvent.h"

namespace kelvora {

// A key going down. `key` is the Qt::Key code (Qt::Key_Escape, Qt::Key_PageUp, ...); a
// handler sets it to 0 to consume the key, so that nothing after it sees the key.
using TKeyEvent = std::function<void(TObject* sender, int& key, Qt::KeyboardModifiers shift)>;

// A typed character (Backspace is QChar(8)); a handler sets it to QChar(0) to refuse it or
// replaces it by another character.
using TKeyPressEvent = std::function<void(TObject* sender, QChar& key)>;

template <class T>
TKeyEvent MakeKeyEvent(T* object, void (T::*method)(TObject*, int&, Qt::KeyboardModifiers)) {
  return [object, method](TObject* sender, int& key, Qt::KeyboardModifiers shift) {
    (object->*method)(sender, key, shift);
  };
}

template <class T>
TKeyPressEvent MakeKeyPressEvent(T* object, void (T::*method)(TObject*, QChar&)) {
  return [object, method](TObject* sender, QChar& key) { (object->*method)(sender, key); };
}

// Whether a key going down types a character. Escape and Delete carry a text but are
// editing keys, so they never reach a character filter.
bool TypesCharacter(const QKeyEvent& event);

// Whether a key going down is Ctrl with the Latin letter `latin` or with `cyrillic`, the
// Russian layout's letter on the same key, so that a shortcut works in either layout.
bool IsCtrlLetter(int key, Qt::KeyboardModifiers shift, Qt::Key latin, int cyrillic);

// Offers the character typed by `event` to `onKeyPress`, then hands `forward` what is left:
// nothing when the handler refused it, the event itself when the handler kept it, and an
// event carrying the replacement when the handler changed it.
void FilterTypedCharacter(QKeyEvent* event, TObject* sender, const TKeyPressEvent& onKeyPress,
                          const std::function<void(QKeyEvent*)>& forward);

}  // namespace kelvora
