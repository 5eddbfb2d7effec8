#pragma once

// The program's own resources (res/resources.qrc), looked up by name when needed.

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace kelvora {

// Whether a resource of that name exists (and is not hidden by the test hook below).
bool ResourceExists(const QString& name);

// A bitmap; throws kelvora::Exception when there is none of that name.
QImage LoadBitmapResource(const QString& name);

// A cursor with the hot spot stored in the resource; none when there is no such resource.
std::optional<QCursor> LoadCursorResource(const QString& name);

// An icon of every size stored as <name>_16, <name>_32, <name>_48; empty when there is none.
QIcon LoadIconResource(const QString& name);

// Test hook: resources for which `hidden` returns true are treated as missing. nullptr
// makes every resource available again.
void SetHiddenResources(std::function<bool(const QString& name)> hidden);

}  // namespace kelvora
