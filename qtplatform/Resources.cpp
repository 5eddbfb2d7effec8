/*
 * Looks up compiled-in resources by name, with a test hook that can make chosen names look
 * missing. Bitmaps, cursors and icons all ask ResourceExists first, so a hidden name fails the
 * same way as an absent one.
 */
#include "Resources.h"

#include <QFile>
#include <QPixmap>
#include <QStringList>

#include "platform/Exceptions.h"

namespace kelvora {
namespace {

std::function<bool(const QString&)>& HiddenResources() {
  // Empty until SetHiddenResources installs a predicate; an empty function hides nothing.
  static std::function<bool(const QString&)> hidden;
  return hidden;
}

// Every resource is compiled in under its bare name (an alias in res/resources.qrc).
QString ResourcePath(const QString& name) {
  return QStringLiteral(":/") + name;
}

// The hot spot is stored in the cursor image as the text "HotSpot" = "x,y".
QPoint HotSpotOf(const QImage& image) {
  const QStringList parts = image.text(QStringLiteral("HotSpot")).split(QLatin1Char(','));
  // A missing or malformed text such as "7" puts the hot spot at the top-left; a part that is not
  // a number reads as 0.
  if (parts.size() != 2) return {0, 0};
  return {parts[0].toInt(), parts[1].toInt()};
}

}  // namespace

bool ResourceExists(const QString& name) {
  if (HiddenResources() && HiddenResources()(name)) return false;
  return QFile::exists(ResourcePath(name));
}

QImage LoadBitmapResource(const QString& name) {
  QImage image;
  if (ResourceExists(name)) image.load(ResourcePath(name));
  // Thrown both for a missing name and for a resource that exists but cannot be decoded.
  if (image.isNull())
    throw Exception(QStringLiteral("Ресурс %1 не найден").arg(name).toStdString());
  return image;
}

std::optional<QCursor> LoadCursorResource(const QString& name) {
  QImage image;
  if (ResourceExists(name)) image.load(ResourcePath(name));
  if (image.isNull()) return std::nullopt;
  const QPoint hotSpot = HotSpotOf(image);
  return QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y());
}

QIcon LoadIconResource(const QString& name) {
  QIcon icon;
  for (int size : {16, 32, 48}) {
    const QString sized = QStringLiteral("%1_%2").arg(name).arg(size);
    // Only the sizes found are added; with none the icon stays null.
    if (ResourceExists(sized)) icon.addFile(ResourcePath(sized), QSize(size, size));
  }
  return icon;
}

void SetHiddenResources(std::function<bool(const QString& name)> hidden) {
  HiddenResources() = std::move(hidden);
}

}  // namespace kelvora
