// Draws the application icon into a hicolor theme tree for installation, or, with --compare,
// checks that the drawing still gives the window's committed icons pixel for pixel.
//   kelvora_make_icons OUT_DIR NAME          writes OUT_DIR/SxS/apps/NAME.png for each size
//   kelvora_make_icons --compare RES_DIR     compares with RES_DIR/MAINICON_S.png

#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstring>

#include "res/AppIcon.h"

namespace {

// The sizes desktops look for in the hicolor theme.
constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The sizes compiled into the window.
constexpr int kWindowSizes[] = {16, 32, 48};

int WriteTheme(const QString& outDir, const QString& name) {
  for (int size : kThemeSizes) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QDir().mkpath(dir) || !kelvora::DrawAppIcon(size).save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}

int CompareWithWindow(const QString& resDir) {
  int failures = 0;
  for (int size : kWindowSizes) {
    const QString path = QStringLiteral("%1/MAINICON_%2.png").arg(resDir).arg(size);
    const QImage committed(path);
    const QImage drawn = kelvora::DrawAppIcon(size);
    if (committed.isNull() || committed.convertToFormat(drawn.format()) != drawn) {
      std::fprintf(stderr, "%s differs from the drawing: run scripts/make-resources.sh\n",
                   qPrintable(path));
      ++failures;
    }
  }
  if (failures == 0) std::printf("icons match\n");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--compare") == 0)
    return CompareWithWindow(QString::fromLocal8Bit(argv[2]));
  if (argc == 3)
    return WriteTheme(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  std::fprintf(stderr, "usage: %s OUT_DIR NAME | --compare RES_DIR\n", argv[0]);
  return 2;
}
