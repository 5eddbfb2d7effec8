/*
 * Keeps the numbered cursors in one map created on first use and shared by every caller; Get
 * returns a copy, or nothing for an unknown number, and Remove ignores an unknown one.
 */
#include "ScreenCursors.h"

#include <QCoreApplication>
#include <map>

namespace kelvora::ScreenCursors {
namespace {
std::map<int, QCursor>& Table() {
  static std::map<int, QCursor> table;
  return table;
}
}  // namespace

void Set(int id, const QCursor& cursor) {
  Table().insert_or_assign(id, cursor);
}

std::optional<QCursor> Get(int id) {
  const auto it = Table().find(id);
  if (it == Table().end()) return std::nullopt;
  return it->second;
}

void Remove(int id) {
  Table().erase(id);
}

}  // namespace kelvora::ScreenCursors
