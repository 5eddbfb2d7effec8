#pragma once

#include <functional>

namespace kelvora {

// Root of the objects that raise events and pass themselves as the sender.
class TObject {
 public:
  virtual ~TObject() = default;
};

// An event handler that takes the sender. Empty unless assigned; test with `if (event)`.
using TNotifyEvent = std::function<void(TObject* sender)>;

// Binds a method of an object as a notify event.
template <class T>
TNotifyEvent MakeNotifyEvent(T* object, void (T::*method)(TObject*)) {
  return [object, method](TObject* sender) { (object->*method)(sender); };
}

// Raises the event with `sender` when it is assigned; does nothing otherwise.
inline void RaiseEvent(const TNotifyEvent& event, TObject* sender) {
  if (event) event(sender);
}

}  // namespace kelvora
