#pragma once

// The application's numbered cursor table: a cursor registered under a number can be given to
// any control by that number.

#include <QCursor>
#include <optional>

namespace kelvora::ScreenCursors {

// Registers `cursor` as number `id`, replacing any cursor of that number.
void Set(int id, const QCursor& cursor);
std::optional<QCursor> Get(int id);
void Remove(int id);

}  // namespace kelvora::ScreenCursors
